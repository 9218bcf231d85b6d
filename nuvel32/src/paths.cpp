// paths family of the library.
