// Baz is the last of the line; friend class Baz; below is a use.
class Foo {
  friend class Baz;
};
