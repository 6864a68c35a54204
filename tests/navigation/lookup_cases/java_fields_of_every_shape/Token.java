class Token {
    final TypeToken<?> type;
    @Nullable char[] buffer;
}
