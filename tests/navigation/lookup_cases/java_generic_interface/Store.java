public interface Store<T> extends Closeable {
    T load(String key);
}
