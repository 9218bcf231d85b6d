// screen family of the library.
