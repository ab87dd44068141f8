// Every picture the windows ask for by number loads from the compiled-in resources at its size,
// and the flags of the log tree carry their game type's colour and, when unfinished, the red badge.
#include "Pictures.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>

#include <set>
#include <vector>

namespace {

using norvalo::ui::PicturePath;

struct ExpectedPicture {
    int number;
    int size;  // square, in pixels
};

// The numbers the windows use: the log tree, the competition window and its information box, the
// team play lists, the status bar, the tool bar and menus, the caption strip, the browse button
// and the program icon.
std::vector<ExpectedPicture> PicturesTheProgramUses() {
    std::vector<ExpectedPicture> pictures = {{128, 128}, {315, 16}, {317, 16}, {318, 16}, {319, 16}, {320, 16},
                                             {426, 16},  {427, 16}, {434, 16}, {435, 16}};
    for (int number = 361; number <= 377; ++number) {  // the 17 frames of the parse animation
        pictures.push_back({number, 16});
    }
    for (int number = 440; number <= 465; ++number) {  // flags, sessions, places, entries, team rows
        pictures.push_back({number, 16});
    }
    for (int number = 477; number <= 481; ++number) {  // game types of the information box
        pictures.push_back({number, 16});
    }
    for (int number = 492; number <= 497; ++number) {  // team rows and team play flags
        pictures.push_back({number, 16});
    }
    for (int command : {32771, 32772, 32773, 32775, 32784, 32785, 32786, 32787, 32788, 32789, 32790, 32791, 32792,
                        32793, 32794, 32796, 32804, 32805}) {  // tool bar, filter buttons and file menu
        pictures.push_back({command, 16});
    }
    return pictures;
}

TEST(Pictures, EveryPictureTheProgramUsesLoadsAtItsSize) {
    for (const ExpectedPicture& expected : PicturesTheProgramUses()) {
        SCOPED_TRACE(expected.number);
        const QImage image(PicturePath(expected.number));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(expected.size, expected.size));
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

TEST(Pictures, NoResourceIsLeftOverWithoutUse) {
    std::set<QString> used;
    for (const ExpectedPicture& expected : PicturesTheProgramUses()) {
        used.insert(QString::number(expected.number));
    }
    for (const QString& name : QDir(QStringLiteral(":/res")).entryList(QDir::Files)) {
        EXPECT_TRUE(used.count(name)) << name.toStdString();
    }
}

// An icon made from the path alone is drawn from the vector at the size asked for (a tool bar with
// larger icons, a screen scaled two times), not as the 16-pixel picture blown up.
TEST(Pictures, IconsAreDrawnFromTheVectorAtLargerSizes) {
    const QSize large(48, 48);
    const QImage fromIcon = QIcon(PicturePath(448)).pixmap(large).toImage().convertToFormat(QImage::Format_ARGB32);
    QImageReader reader(PicturePath(448));
    reader.setScaledSize(large);
    const QImage fromVector = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(fromIcon.size(), large);
    EXPECT_EQ(fromIcon, fromVector);
}

TEST(Pictures, IconOfAMissingNumberIsNull) {
    EXPECT_FALSE(norvalo::ui::PictureIcon(32775).isNull());
    EXPECT_FALSE(norvalo::ui::PictureIcon(32775).pixmap(16, 16).isNull());
    EXPECT_TRUE(norvalo::ui::PictureIcon(32776).isNull());  // a command without a picture
    EXPECT_TRUE(norvalo::ui::PictureIcon(482).isNull());    // no picture for an unknown game type
}

enum class Hue { Red, Yellow, Orange, Green, Blue };

struct TreeFlag {
    int number;
    Hue hue;
    bool unfinished;
};

Hue HueOf(QColor colour) {
    const int hue = colour.toHsv().hue();
    if (hue < 15 || hue >= 345) return Hue::Red;
    if (hue < 40) return Hue::Orange;
    if (hue < 70) return Hue::Yellow;
    if (hue < 170) return Hue::Green;
    return Hue::Blue;
}

// The pixel at the middle of the cloth (the team play flags are wider; their middle holds a player,
// so the cloth is sampled beside the players) and the top of the badge in the lower right corner.
constexpr QPoint kClothPixel(9, 5);
constexpr QPoint kTeamPlayClothPixel(13, 4);
constexpr QPoint kBadgePixel(12, 10);

TEST(Pictures, TreeFlagsShowTheirGameTypeColourAndUnfinishedOnesTheRedBadge) {
    const std::vector<TreeFlag> flags = {
        {448, Hue::Red, false},   {440, Hue::Red, true},     {449, Hue::Yellow, false}, {441, Hue::Yellow, true},
        {442, Hue::Orange, false}, {443, Hue::Orange, true}, {444, Hue::Green, false},  {445, Hue::Green, true},
        {446, Hue::Blue, false},  {447, Hue::Blue, true},    {494, Hue::Green, false},  {495, Hue::Green, true},
        {496, Hue::Blue, false},  {497, Hue::Blue, true},
    };
    for (const TreeFlag& flag : flags) {
        SCOPED_TRACE(flag.number);
        const QImage image = QImage(PicturePath(flag.number)).convertToFormat(QImage::Format_ARGB32);
        const QPoint cloth = flag.number >= 494 ? kTeamPlayClothPixel : kClothPixel;
        EXPECT_EQ(HueOf(image.pixelColor(cloth)), flag.hue);
        const QColor badge = image.pixelColor(kBadgePixel);
        const bool redBadge = badge.alpha() == 255 && HueOf(badge) == Hue::Red && badge.toHsv().saturation() > 150;
        EXPECT_EQ(redBadge, flag.unfinished);
    }
}

// The animation turns: no two frames are the same picture.
TEST(Pictures, ParseAnimationFramesDiffer) {
    std::vector<QImage> frames;
    for (int number = 361; number <= 377; ++number) {
        frames.push_back(QImage(PicturePath(number)).convertToFormat(QImage::Format_ARGB32));
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        for (size_t j = i + 1; j < frames.size(); ++j) {
            EXPECT_NE(frames[i], frames[j]) << "frames " << i + 1 << " and " << j + 1;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The pictures need no display: Qt's offscreen platform serves, also when the test lists itself.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
