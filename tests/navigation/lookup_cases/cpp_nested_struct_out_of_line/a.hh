// Declares class A with a nested struct Inner left incomplete here.
class A {
  struct Inner;
};
