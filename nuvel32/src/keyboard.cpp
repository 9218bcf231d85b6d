// keyboard family of the library.
