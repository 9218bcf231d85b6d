// numbers family of the library.
