abstract class Task implements Runnable {
}
