// Renders the program's scalable icon into the PNG sizes of the hicolor icon
// theme: icon_render ICON.svg OUTPUT_FOLDER SIZE... writes
// OUTPUT_FOLDER/<size>x<size>/apps/<icon name>.png for every size.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[]) {
    // Fewer than three arguments means no size was given. Usage errors exit with 2, and read or
    // write failures exit with 1.
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ICON.svg OUTPUT_FOLDER SIZE...\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: cannot read the icon %s\n", argv[0], argv[1]);
        return 1;
    }
    // completeBaseName drops only the last suffix, so icon.foo.svg gives icon.foo.
    const QString name = QFileInfo(source).completeBaseName();
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        // toInt rejects trailing text such as "32px", and sizes are limited to 1 to 1024 pixels.
        // One bad size stops the run after the earlier sizes have been written.
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "%s: not an icon size: %s\n", argv[0], argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage is uninitialised, so it is cleared to transparent before the SVG is drawn
        // over it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        // Ending the painter finishes all drawing before the image is saved.
        painter.end();

        // For size 48 this gives OUTPUT/48x48/apps; both %2 markers take the size.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(output).arg(size);
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
