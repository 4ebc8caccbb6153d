// The progress record: everything the player owns and has achieved.
//
// One record lives for the whole run. It sits on an object of the start-up
// scene that survives every scene load, reads the save file when it is
// created, and is reached from every script through alldata::Instance.
// Scripts read and change its fields directly; the file changes only at the
// save points (save(), or savenow for the next frame).
//
// Score changes go through addScore (progress/score.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/behaviour.h"

namespace mivrel {

class alldataformatter;

class alldata : public Behaviour {
public:
    alldata();

    // The record of the run; set when the record is created.
    static alldata* Instance;

    // Score: the in-game money.
    int32_t allscore = 1000;
    // Index 0 to 9 of the car that is driven and shown.
    int32_t activecar = 0;
    // Background music on.
    bool backsound = true;
    // Game sound on (global volume 1, else 0).
    bool gamesound = true;
    // Unlock flags of the nine colours, look items 0 to 8.
    bool whitecolor = false;
    bool blackcolor = false;
    bool redcolor = false;
    bool yellowcolor = false;
    bool greencolor = false;
    bool bluecolor = false;
    bool purblecolor = false;
    bool orangecolor = false;
    bool graycolor = false;
    // Unlock flags of the nineteen tyres, look items 9 to 27.
    bool tire1 = false;
    bool tire2 = false;
    bool tire3 = false;
    bool tire4 = false;
    bool tire5 = false;
    bool tire6 = false;
    bool tire7 = false;
    bool tire8 = false;
    bool tire9 = false;
    bool tire10 = false;
    bool tire11 = false;
    bool tire12 = false;
    bool tire13 = false;
    bool tire14 = false;
    bool tire15 = false;
    bool tire16 = false;
    bool tire17 = false;
    bool tire18 = false;
    bool tire19 = false;
    // Unlock flags of the eleven styles, look items 28 to 38.
    bool style0 = false;
    bool style1 = false;
    bool style2 = false;
    bool style3 = false;
    bool style4 = false;
    bool style5 = false;
    bool style6 = false;
    bool style7 = false;
    bool style8 = false;
    bool style9 = false;
    bool style10 = false;
    // Per-car records: owned flag, colour, tyres, style. Always four numbers
    // (a save file's arrays are brought to four when it is read).
    std::vector<int32_t> car0{1, 1, 0, 0};
    std::vector<int32_t> car1{0, 0, 0, 0};
    std::vector<int32_t> car2{0, 0, 0, 0};
    std::vector<int32_t> car3{0, 0, 0, 0};
    std::vector<int32_t> car4{0, 0, 0, 0};
    std::vector<int32_t> car5{0, 0, 0, 0};
    std::vector<int32_t> car6{0, 0, 0, 0};
    std::vector<int32_t> car7{0, 0, 0, 0};
    std::vector<int32_t> car8{0, 0, 0, 0};
    std::vector<int32_t> car9{0, 0, 0, 0};
    // Challenges won, in order, on track t (0 to 3 for "track1" to "track4").
    std::vector<int32_t> raceprogress{0, 0, 0, 0};
    // When true, the file is written on the record's next frame. Not saved.
    bool savenow = false;

    // Writes the save file now.
    void save();

    void awake() override;
    void update() override;
    void onDestroy() override;

    // Takes over every saved field of a record read from the save file.
    // Arrays of another length than four, and absent ones, come out as four
    // numbers (missing ones 0, extra ones dropped), so no script indexes
    // outside an array.
    void takeOver(const alldataformatter& read);
};

}  // namespace mivrel
