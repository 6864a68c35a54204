@Deprecated(since="9")
public class Observable {
    private boolean changed = false;

    public synchronized int countObservers() {
        return 0;
    }
}
