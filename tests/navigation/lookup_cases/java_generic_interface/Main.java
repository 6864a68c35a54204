class Main {
    Store<String> store;
}
