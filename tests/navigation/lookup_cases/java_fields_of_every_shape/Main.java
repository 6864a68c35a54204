class Main {
    int f(Token t) { return t.buffer.length; }
}
