// One builder per scene; each lives in its own file of this folder.
#pragma once

namespace mivrel {

class Scene;

void buildStartup(Scene& s);
void buildLoading(Scene& s);
void buildMainMenu(Scene& s);
void buildTestCircuit(Scene& s);  // not in the game's flow: tests, benchmarks, demos
void buildGarage(Scene& s);
void buildPlayground(Scene& s);
void buildCarShowcase(Scene& s);
void buildFreeride1(Scene& s);
void buildParkingtest(Scene& s);
void buildStunttest(Scene& s);
void buildTruckstest(Scene& s);
void buildTrack1(Scene& s);
void buildTrack2(Scene& s);
void buildTrack3(Scene& s);
void buildTrack4(Scene& s);
void buildCellectScene(Scene& s);
void buildTransitScene(Scene& s);

}  // namespace mivrel
