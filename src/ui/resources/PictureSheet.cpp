// norvalo-picture-sheet OUT.png [FIRST LAST]: draws every picture of ":/res" (or those numbered FIRST to
// LAST) on one sheet, for looking them over.
// Each cell shows the number, the picture at its own size on a light and on a dark background
// (the program has dark looks), the same pixels magnified six times, the picture drawn from its
// vector at the 23 pixels of a list row, and at 64 pixels.
#include <QCollator>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>

namespace {

constexpr int kColumns = 4;
constexpr int kCellWidth = 300;
constexpr int kCellHeight = 116;
constexpr int kMagnification = 6;
constexpr int kVectorSize = 64;

QStringList PictureNumbers(int first, int last) {
    QStringList numbers = QDir(QStringLiteral(":/res")).entryList(QDir::Files);
    numbers.removeIf([=](const QString& number) { return number.toInt() < first || number.toInt() > last; });
    std::sort(numbers.begin(), numbers.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return numbers;
}

QImage LoadAt(const QString& path, QSize size) {
    QImageReader reader(path);
    if (size.isValid()) {
        reader.setScaledSize(size);
    }
    return reader.read();
}

// Pictures bigger than a cell allows (the program icon) are shown at 32 pixels as their "own size".
QImage LoadOwnSize(const QString& path) {
    QImage image = LoadAt(path, QSize());
    if (image.width() > 32) {
        image = LoadAt(path, QSize(32, 32));
    }
    return image;
}

void DrawCell(QPainter& painter, const QString& number, QPoint origin) {
    const QString path = QStringLiteral(":/res/") + number;
    const QImage own = LoadOwnSize(path);
    const QSize natural = QImageReader(path).size();

    painter.setPen(Qt::black);
    painter.drawText(origin + QPoint(4, 14),
                     QStringLiteral("%1  (%2x%3)").arg(number).arg(natural.width()).arg(natural.height()));

    // Bigger pictures (the program icon) are shown at 32 pixels in boxes of their own size.
    const int box = own.width() + 4;
    const QPoint light = origin + QPoint(4, 22);
    painter.fillRect(QRect(light, QSize(box, box)), QColor(0xff, 0xff, 0xff));
    painter.drawImage(light + QPoint(2, 2), own);
    const QPoint dark = light + QPoint(0, box + 2);
    painter.fillRect(QRect(dark, QSize(box, box)), QColor(0x2b, 0x2b, 0x2b));
    painter.drawImage(dark + QPoint(2, 2), own);
    const QPoint row = dark + QPoint(0, box + 2);
    painter.fillRect(QRect(row, QSize(27, 27)), Qt::white);
    painter.drawImage(row + QPoint(2, 2), LoadAt(path, QSize(23, 23)));

    const QPoint magnified = origin + QPoint(44, 18);
    const QImage pixels = own.scaled(own.size() * kMagnification, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.fillRect(QRect(magnified, QSize(std::min(pixels.width(), 100), std::min(pixels.height(), 100))),
                     QColor(0xf4, 0xf4, 0xf4));
    painter.drawImage(magnified, pixels, QRect(0, 0, 100, 100));

    const QPoint vector = origin + QPoint(150, 28);
    painter.fillRect(QRect(vector, QSize(kVectorSize, kVectorSize)), Qt::white);
    painter.drawImage(vector, LoadAt(path, QSize(kVectorSize, kVectorSize)));
    painter.fillRect(QRect(vector + QPoint(kVectorSize + 6, 0), QSize(kVectorSize, kVectorSize)), QColor(0x2b, 0x2b, 0x2b));
    painter.drawImage(vector + QPoint(kVectorSize + 6, 0), LoadAt(path, QSize(kVectorSize, kVectorSize)));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: norvalo-picture-sheet OUT.png [FIRST LAST]\n");
        return 2;
    }
    const bool range = argc == 4;
    const QStringList numbers = PictureNumbers(range ? std::atoi(argv[2]) : 0, range ? std::atoi(argv[3]) : INT_MAX);
    const int rows = (static_cast<int>(numbers.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCellWidth, std::max(rows, 1) * kCellHeight, QImage::Format_ARGB32);
    sheet.fill(QColor(0xe6, 0xe9, 0xed));
    QPainter painter(&sheet);
    for (int i = 0; i < numbers.size(); ++i) {
        DrawCell(painter, numbers[i], QPoint((i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight));
    }
    painter.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
