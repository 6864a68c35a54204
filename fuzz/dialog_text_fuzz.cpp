// Fuzzing target for the dialog text routines: any bytes as UTF-8 handed to a
// field, any UTF-16 typed or pasted into one, read back into a buffer of any
// size. A plain libFuzzer entry point; built for instance with
//   clang++ -std=c++20 -g -fPIC -fsanitize=fuzzer,address,undefined -I. \
//     $(pkg-config --cflags Qt6Widgets) fuzz/dialog_text_fuzz.cpp search/dialog_text.cpp \
//     $(pkg-config --libs Qt6Widgets) -o dialog_text_fuzz
#include "search/dialog_text.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Field {
    Field() {
        static int argc = 1;
        static char name[] = "dialog_text_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        dialog = std::make_unique<QDialog>();
        edit = new QLineEdit(dialog.get());
        edit->setObjectName("30100");
        edit->setMaxLength(100000);
    }
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QDialog> dialog;
    QLineEdit* edit;
};

bool validUtf8(const char* text, std::size_t n) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString converted = decoder.decode(QByteArrayView(text, static_cast<qsizetype>(n)));
    return !decoder.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Field field;
    if (size < 2)
        return 0;
    const int bufferSize = data[0] + (data[1] & 1 ? 256 : 0); // 0 to 511 bytes
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    const std::size_t n = size - 2;

    // The bytes as UTF-8 to show: taken whole when valid, refused otherwise.
    const std::string text(bytes, strnlen(bytes, n));
    const QString before = field.edit->text();
    const bool set = q32::SetDialogTextUtf8(field.dialog.get(), 30100, text.c_str());
    if (set != validUtf8(text.data(), text.size()) || (!set && field.edit->text() != before))
        std::abort();

    // The bytes as UTF-16 as typed or pasted, lone surrogates and all.
    if (data[1] & 2) {
        QString typed(static_cast<qsizetype>(n / 2), QChar());
        std::memcpy(typed.data(), bytes, (n / 2) * 2);
        field.edit->setText(typed);
    }
    const QByteArray whole = field.edit->text().toUtf8();

    // Read back into a buffer of exactly the size given.
    const auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(std::max(bufferSize, 1)));
    const int written = q32::GetDialogTextUtf8(field.dialog.get(), 30100, buffer.get(), bufferSize);
    if (bufferSize < 1) {
        if (written != 0)
            std::abort();
        return 0;
    }
    if (written < 1 || written > bufferSize ||
        buffer[static_cast<std::size_t>(written) - 1] != '\0')
        std::abort();
    const std::size_t got = static_cast<std::size_t>(written) - 1;
    if (std::strlen(buffer.get()) != got && whole.indexOf('\0') < 0)
        std::abort();
    // Whole characters of the text's own start, as much as fits.
    if (!validUtf8(buffer.get(), got) || std::memcmp(buffer.get(), whole.constData(), got) != 0)
        std::abort();

    // The cut itself on raw bytes with any limit: as long as it may be,
    // never before a continuation byte (but for the empty start).
    const std::size_t limit = data[0];
    const std::size_t cut = q32::utf8PrefixLength(std::string_view(bytes, n), limit);
    auto continuation = [&](std::size_t k) {
        return (static_cast<unsigned char>(bytes[k]) & 0xC0) == 0x80;
    };
    if (n <= limit ? cut != n : cut > limit || (cut > 0 && continuation(cut)))
        std::abort();
    for (std::size_t k = cut + 1; n > limit && k <= limit; ++k)
        if (!continuation(k))
            std::abort();
    return 0;
}
