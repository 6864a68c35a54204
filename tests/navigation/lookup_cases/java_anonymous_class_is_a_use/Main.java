class Main {
    Runnable r = new Task() {
        public void run() {}
    };
}
