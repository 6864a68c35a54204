class Main {
    int f(Observable o) { return o.countObservers(); }
}
