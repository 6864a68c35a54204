public final class FileStore extends AbstractStore implements Store<String>, Closeable {
    public void close() {}
}
