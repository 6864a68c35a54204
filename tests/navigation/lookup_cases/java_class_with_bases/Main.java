class Main {
    Store<String> store = new FileStore();
}
