// Screen captures: every request of a frame is written once the frame is
// drawn, as a PNG that reads back pixel for pixel.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/services/screen_capture.h"
#include "test_support.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace mivrel {
namespace {

// Red follows the column and green the row, and the sides differ, so a flipped, transposed or
// channel-swapped picture cannot pass. The largest values, 180 and 200, still fit a byte.
Image pattern() {
    Image img(7, 5, "pattern");
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            uint8_t* p = img.pixel(x, y);
            p[0] = static_cast<uint8_t>(x * 30), p[1] = static_cast<uint8_t>(y * 50), p[2] = 77, p[3] = 255;
        }
    return img;
}

TEST(ScreenCaptureTest, PendingRequestsAreWrittenOnceAndReadBackExactly) {
    testing::TempDir tmp;
    ScreenCapture capture;
    // The folder "sub" does not exist yet; writing the second capture has to create it.
    const auto a = tmp.path() / "screen.png", b = tmp.path() / "sub" / "second.png";
    capture.request(a);
    capture.request(a);  // twice in a frame: one capture
    capture.request(b);
    ASSERT_EQ(capture.pending().size(), 2u);
    const Image img = pattern();
    // The result is the number of files written, and the requests are used up by the call.
    EXPECT_EQ(capture.fulfil(img), 2);
    EXPECT_FALSE(capture.hasPending());
    EXPECT_EQ(capture.written().back(), b);

    int w = 0, h = 0, n = 0;
    // The final 4 asks for four channels whatever the file holds, so the bytes line up with the
    // image's own RGBA data.
    unsigned char* px = stbi_load(a.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_TRUE(std::equal(img.rgba.begin(), img.rgba.end(), px)) << "top row first, every channel kept";
    stbi_image_free(px);
    EXPECT_TRUE(std::filesystem::exists(b)) << "missing folders are made";
}

TEST(ScreenCaptureTest, AFailedWriteReportsFailureAndLeavesNoFile) {
    testing::TempDir tmp;
    // A folder stands where the file should go.
    const auto blocked = tmp.path() / "taken.png";
    // The folder is given something inside it, so it cannot simply be replaced by a file, and it
    // must still be there after the failed write.
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_FALSE(writePng(blocked, pattern()));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    Image broken(4, 4);
    // A 4x4 image needs 64 bytes. With 10 the write has to be turned down before anything is left
    // on disk.
    broken.rgba.resize(10);  // pixels missing
    EXPECT_FALSE(writePng(tmp.path() / "broken.png", broken));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "broken.png"));
}

TEST(ScreenCaptureTest, DroppedRequestsAreForgotten) {
    ScreenCapture capture;
    capture.request("/nonexistent/screen.png");
    capture.dropPending();
    EXPECT_FALSE(capture.hasPending());
    // Nothing is left to write, so the path in a missing folder is never tried.
    EXPECT_EQ(capture.fulfil(pattern()), 0);
}

}  // namespace
}  // namespace mivrel
