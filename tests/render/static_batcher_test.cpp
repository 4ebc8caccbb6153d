// Static batching: a city of many static objects is merged into few
// batches per cell, and the batches follow every change of what they hold.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/mesh_builder.h"
#include "platform/render/render_registry.h"
#include "platform/render/static_batcher.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Fills a scene with static boxes, runs the batcher over the engine's render registry and inspects
// the cells, batches, vertices and pieces that come out. The fixture's staticBox() makes the
// objects, update() does one batching pass, and the counting helpers total the result over the
// cells. Results change only when update() is called, so a test changes objects first, updates,
// and then reads. The boxes share the one mesh made here, so a test that edits a mesh in place
// must first give its subject a copy.
MeshPtr unitBox() {
    static MeshPtr m = [] {
        MeshBuilder b;
        b.box({0, 0.5f, 0}, {1, 1, 1});
        return b.build();
    }();
    return m;
}

struct BatcherFixture : ::testing::Test {
    testing::EngineFixture fx;
    Scene& scene() { return fx.engine->scenes().activeScene(); }
    // The cell size in metres: with 100, boxes at x 5 and x 95 share a cell, while one at x 305
    // lies in another.
    StaticBatcher batcher{100};

    // The reference returned points at the component in the scene, so tests can go on changing the
    // renderer between updates; it holds only until the object is destroyed or the scene unloaded.
    MeshRenderer& staticBox(Vec3 at, Texture tex = nullptr) {
        GameObject& g = scene().createObject("box");
        auto& r = g.addComponent<MeshRenderer>();
        r.mesh = unitBox();
        Material m;
        m.mainTexture = std::move(tex);
        r.materials = {m};
        r.isStatic = true;
        g.transform().setPosition(at);
        return r;
    }
    void update() { batcher.update(fx.engine->renderRegistry().renderers()); }
    // Counts from the index lists, so a box merged twice would show as 24 triangles instead of 12.
    size_t triangles() const {
        size_t n = 0;
        for (const auto& [k, c] : batcher.cells())
            for (const Batch& b : c.batches) n += b.indices.size() / 3;
        return n;
    }
    size_t batches() const {
        size_t n = 0;
        for (const auto& [k, c] : batcher.cells()) n += c.batches.size();
        return n;
    }
};

TEST_F(BatcherFixture, ACityGridMergesIntoAFewBatchesPerCell) {
    // Both pictures are 2x2 on purpose: pictures of one size can be layers of the same batch,
    // while another size would need a second batch in every cell.
    const Texture brick = std::make_shared<Image>(2, 2, "brick");
    const Texture glass = std::make_shared<Image>(2, 2, "glass");
    // 40 x 40 boxes, 10 m apart: a 400 m square, two pictures of one size.
    for (int x = 0; x < 40; ++x)
        for (int z = 0; z < 40; ++z) staticBox({x * 10.f + 5, 0, z * 10.f + 5}, (x + z) % 2 ? brick : glass);
    update();
    // 40 boxes at 10 m make a side of 400 m, which is 4 x 4 cells with 100 boxes in each.
    EXPECT_EQ(batcher.cells().size(), 16u);  // 100 m cells
    EXPECT_EQ(batches(), 16u);               // the two pictures are layers of one look
    EXPECT_EQ(triangles(), 1600u * 12u);     // every box's twelve triangles, once
    for (const auto& [k, c] : batcher.cells()) {
        ASSERT_TRUE(c.bounds.valid);
        // Box centres in a cell run from 5 to 95 m and reach half a metre further on both sides,
        // about 91 m in all. The limit of 101 would still allow boxes centred on the cell's very
        // edges.
        EXPECT_LE(c.bounds.max.x - c.bounds.min.x, 101.f);
        ASSERT_EQ(c.batches.size(), 1u);
        EXPECT_EQ(c.batches[0].layers.size(), 2u);
    }
}

TEST_F(BatcherFixture, EveryVertexNamesThePictureOfItsOwnMaterial) {
    const Texture brick = std::make_shared<Image>(8, 8, "brick");
    const Texture glass = std::make_shared<Image>(8, 8, "glass");
    const Texture big = std::make_shared<Image>(16, 16, "big");
    // The positions differ by 10 m in x, so a vertex can be traced back to its box by x alone.
    struct Case {
        Vec3 at;
        Texture tex;
        float specular;
    };
    // One cell: two pictures of a size, one of another size, a glossy one
    // and one without a picture.
    const Case cases[] = {{{10, 0, 10}, brick, 0}, {{20, 0, 10}, glass, 0},    {{30, 0, 10}, brick, 0},
                          {{40, 0, 10}, big, 0},   {{50, 0, 10}, glass, 0.5f}, {{60, 0, 10}, nullptr, 0}};
    // The gloss is set after the box is made but before the first update, so the batcher sees only
    // the finished material.
    for (const Case& c : cases) staticBox(c.at, c.tex).materials[0].specular = c.specular;
    update();
    ASSERT_EQ(batcher.cells().size(), 1u);
    const BatchCell& cell = batcher.cells().begin()->second;
    // The boxes at x 10, 20 and 30 share the 8x8 batch; the 16x16 picture, the glossy box and the
    // plain one each need their own.
    EXPECT_EQ(cell.batches.size(), 4u) << "8x8 layers, 16x16 layers, glossy, plain";
    for (const Case& c : cases) {
        // The batch holding the box's vertices, and the picture they name.
        const Batch* found = nullptr;
        Texture named;
        for (const Batch& b : cell.batches)
            for (const BatchVertex& v : b.vertices)
                if (std::abs(v.px - c.at.x) <= 0.5f + 1e-4f) {
                    found = &b;
                    // In a layered batch the vertex carries an index into the batch's list of
                    // pictures; otherwise the whole batch has the single texture of its look,
                    // which is null for the plain box. at() throws on an index out of range, so a
                    // bad layer fails the test.
                    named = b.look.layered() ? b.layers.at(size_t(v.layer)) : b.look.texture;
                    // Stops at the first vertex naming a wrong picture, so that a later, correct
                    // vertex of the same batch can't overwrite it before the check below.
                    if (named != c.tex) break;
                }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(named, c.tex) << "box at x " << c.at.x;
        // Layers are used even for a picture that is alone in its size, such as the 16x16 one, but
        // not for glossy materials or those without a picture.
        EXPECT_EQ(found->look.layered(), c.tex && c.specular == 0) << "box at x " << c.at.x;
        if (found->look.layered()) {
            EXPECT_EQ(found->look.layerW, c.tex->width);
        }
    }
}

TEST_F(BatcherFixture, OnlyTheCellOfAChangedObjectIsBuiltAgain) {
    std::vector<MeshRenderer*> boxes;
    // x runs 50, 150, up to 950, the middle of ten neighbouring cells, so each box is alone in its
    // cell and the rebuild count equals the number of boxes touched.
    for (int i = 0; i < 10; ++i) boxes.push_back(&staticBox({i * 100.f + 50, 0, 50}));
    update();
    EXPECT_EQ(batcher.rebuiltLastUpdate(), 10);
    update();
    EXPECT_EQ(batcher.rebuiltLastUpdate(), 0) << "nothing changed";

    boxes[3]->materials[0].mainTexture = std::make_shared<Image>(1, 1, "new");
    update();
    EXPECT_EQ(batcher.rebuiltLastUpdate(), 1);

    boxes[4]->materials[0].color = {1, 0, 0, 1};
    update();
    EXPECT_EQ(batcher.rebuiltLastUpdate(), 1);
    for (const auto& [k, c] : batcher.cells())
        for (const Batch& b : c.batches) {
            // Picks out the batch of boxes[4], which stands at x 450 and spans 449.5 to 450.5. Its
            // new colour is pure red, so the green stored in the vertices must be 0.
            if (b.bounds.min.x > 400 && b.bounds.max.x < 500) {
                EXPECT_EQ(b.vertices.front().g, 0) << "colour is baked in";
            }
        }
}

TEST_F(BatcherFixture, HiddenDestroyedAndMovedObjectsLeaveTheirBatch) {
    MeshRenderer& a = staticBox({5, 0, 5});
    MeshRenderer& b = staticBox({7, 0, 5});
    MeshRenderer& c = staticBox({9, 0, 5});
    update();
    EXPECT_EQ(triangles(), 36u);

    // This switches off the component and the next step the whole object; both must take the box's
    // 12 triangles out of the cell.
    a.enabled = false;
    update();
    EXPECT_EQ(triangles(), 24u);

    b.gameObject().setActive(false);
    update();
    EXPECT_EQ(triangles(), 12u);

    // c is the only box still batched, so moving it must both fill the new cell and remove the old
    // one. The cell that is left starts at about x 304.5.
    c.transform().setPosition({305, 0, 5});  // into another cell
    update();
    ASSERT_EQ(batcher.cells().size(), 1u);
    EXPECT_GT(batcher.cells().begin()->second.bounds.min.x, 300);

    scene().destroy(c.gameObject());
    fx.frames(1);
    update();
    EXPECT_EQ(triangles(), 0u);
    // A cell that loses its last object must leave the map, not stay behind with empty batches.
    EXPECT_TRUE(batcher.cells().empty());
}

TEST_F(BatcherFixture, SeeThroughAndMovingRenderersAreNotBatched) {
    // All three boxes stand in one cell, so only their flags can keep the first two out of the
    // batch.
    MeshRenderer& glassPane = staticBox({5, 0, 5});
    glassPane.materials[0].transparent = true;
    MeshRenderer& mover = staticBox({6, 0, 5});
    mover.isStatic = false;
    staticBox({7, 0, 5});
    update();
    EXPECT_FALSE(StaticBatcher::batchable(glassPane));
    EXPECT_FALSE(StaticBatcher::batchable(mover));
    EXPECT_EQ(triangles(), 12u);
}

TEST_F(BatcherFixture, MirroredObjectsKeepTheirOutsideOut) {
    MeshRenderer& r = staticBox({0, 0, 0});
    // A negative scale on one axis reverses the winding of every triangle. Merged with the index
    // order unchanged, the box would face inwards.
    r.transform().setLocalScale({-1, 1, 1});
    update();
    ASSERT_EQ(batches(), 1u);
    const Batch& b = batcher.cells().begin()->second.batches[0];
    for (size_t t = 0; t < b.indices.size(); t += 3) {
        auto p = [&](size_t i) {
            const BatchVertex& v = b.vertices[b.indices[i]];
            return Vec3{v.px, v.py, v.pz};
        };
        // The normal is computed from the order of the corners rather than read from the vertex,
        // because the winding is what is being tested.
        const Vec3 n = cross(p(t + 1) - p(t), p(t + 2) - p(t));
        const Vec3 centroid = (p(t) + p(t + 1) + p(t + 2)) / 3;
        // The box's centre is at height 0.5, so the vector from there to a triangle's centroid
        // points outwards. On the face at x 0.5 the normal must therefore have a positive x.
        EXPECT_GT(dot(n, centroid - Vec3{0, 0.5f, 0}), 0) << "triangle " << t / 3;
    }
}

// After frames in which nothing changed (the batcher's cheap walk), each
// kind of change to one object still rebuilds the one cell it is in.
TEST_F(BatcherFixture, AnyChangeAfterQuietFramesRebuildsItsCell) {
    using Change = void (*)(BatcherFixture & f, MeshRenderer & r, GameObject & holder, float z);
    struct Case {
        const char* what;
        // True where the subject must drop out, leaving 12 triangles fewer. The totals of the
        // other cases aren't compared, as they may rightly grow: the neighbour adds 12 triangles
        // and the one-face coarser mesh adds 2.
        bool leavesTheBatch;
        // A plain function pointer, so the lambdas can't capture and get everything they touch as
        // arguments.
        Change change;
    };
    const Case cases[] = {
        {"glossier", false,
         [](BatcherFixture&, MeshRenderer& r, GameObject&, float) { r.materials[0].specular = 0.5f; }},
        {"two-sided", false,
         [](BatcherFixture&, MeshRenderer& r, GameObject&, float) { r.materials[0].doubleSided = true; }},
        {"cut out", false,
         [](BatcherFixture&, MeshRenderer& r, GameObject&, float) { r.materials[0].alphaCutout = true; }},
        {"drawn later", false,
         [](BatcherFixture&, MeshRenderer& r, GameObject&, float) { r.materials[0].drawOrder = 2; }},
        {"unlit", false, [](BatcherFixture&, MeshRenderer& r, GameObject&, float) { r.materials[0].unlit = true; }},
        {"see-through", true,
         [](BatcherFixture&, MeshRenderer& r, GameObject&, float) { r.materials[0].transparent = true; }},
        {"set moving", true, [](BatcherFixture&, MeshRenderer& r, GameObject&, float) { r.isStatic = false; }},
        {"on a camera layer", true, [](BatcherFixture&, MeshRenderer& r, GameObject&, float) { r.layer = 3; }},
        {"hidden", true, [](BatcherFixture&, MeshRenderer& r, GameObject&, float) { r.enabled = false; }},
        {"another mesh", false,
         [](BatcherFixture&, MeshRenderer& r, GameObject&, float) {
             MeshBuilder b;
             b.box({0, 0.5f, 0}, {1, 2, 1});
             r.mesh = b.build();
         }},
        {"given a coarser mesh", false,
         [](BatcherFixture&, MeshRenderer& r, GameObject&, float) {
             MeshBuilder b;
             b.box({0, 0.5f, 0}, {1, 1, 1}, {}, MeshBuilder::kPosY);
             r.lods = {{b.build(), 50}};
         }},
        {"left undrawn from afar", false,
         [](BatcherFixture&, MeshRenderer& r, GameObject&, float) { r.cullDistance = 80; }},
        {"its mesh edited", false,
         [](BatcherFixture&, MeshRenderer& r, GameObject&, float) {
             // r.mesh points to a const Mesh, but the loop below gives the subject a copy created
             // as a non-const object, so writing through the cast is allowed.
             auto& m = const_cast<Mesh&>(*r.mesh);
             for (Vec3& p : m.positions) p.y *= 2;
             // The mesh pointer stays the same after an edit in place, so the raised version is
             // what tells of the change.
             ++m.version;
         }},
        {"its parent moved", false,
         [](BatcherFixture&, MeshRenderer&, GameObject& holder, float z) {
             // One metre keeps the subject within its cell. Crossing a border would touch two
             // cells, and the test expects exactly one rebuild.
             holder.transform().setPosition({0, 0, z + 1});
         }},
        {"its parent switched off", true,
         [](BatcherFixture&, MeshRenderer&, GameObject& holder, float) { holder.setActive(false); }},
        {"a neighbour added", false,
         [](BatcherFixture& f, MeshRenderer&, GameObject&, float z) {
             // x 245 is in the subject's own cell, from 200 to 300, so the new box causes one
             // rebuild and no new cell.
             f.staticBox({245, 0, z + 50});
         }},
    };
    float z = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case in cells of its own.
        z += 1000;
        GameObject& holder = scene().createObject("holder");
        holder.transform().setPosition({0, 0, z});
        MeshRenderer* subject = nullptr;
        for (int i = 0; i < 4; ++i)
            for (float dx : {40.f, 60.f}) {
                // Makes four cells with two boxes each. The subject stands at x 240 and its
                // companion at x 260, so the cell still has something to rebuild when the subject
                // leaves, and three more cells are there to show that they are left alone.
                MeshRenderer& r = staticBox({i * 100.f + dx, 0, z + 50});
                if (i == 2 && dx == 40.f) subject = &r;
            }
        // A mesh of its own, so that editing it touches no other object.
        subject->mesh = std::make_shared<Mesh>(*subject->mesh);
        subject->transform().setParent(&holder.transform());
        update();
        // The first pass builds the new cells; the second finds nothing to do. The change is thus
        // made from the quiet state, where a missed check would leave the old batch standing.
        update();
        ASSERT_EQ(batcher.rebuiltLastUpdate(), 0);
        // Objects of earlier cases are still in the scene and counted here, so only the difference
        // afterwards means anything.
        const size_t before = triangles();
        c.change(*this, *subject, holder, z);
        update();
        EXPECT_EQ(batcher.rebuiltLastUpdate(), 1);
        if (c.leavesTheBatch) {
            EXPECT_EQ(triangles(), before - 12);
        }
        update();
        EXPECT_EQ(batcher.rebuiltLastUpdate(), 0) << "quiet again";
    }
}
// A batch holds its pieces level by level: the near meshes of a cell's props
// one after another, then their coarser ones, so that props drawn at the
// same level still go in one run. Each piece knows the distances it is
// drawn over.
TEST_F(BatcherFixture, CoarserMeshesGoInTheirOwnPiecesLevelByLevel) {
    MeshBuilder b(2);
    b.box({0, 0.5f, 0}, {1, 1, 1}, {}, MeshBuilder::kPosY | MeshBuilder::kNegZ);
    b.setSubmesh(1);
    b.box({0, 0.5f, 0}, {1, 1, 1}, {}, MeshBuilder::kPosX);
    const MeshPtr coarse = b.build();  // two submeshes of two and one faces
    for (int props : {1, 5}) {
        SCOPED_TRACE(std::to_string(props) + " props");
        // Clears the boxes of the round before; otherwise the second round would count six props
        // instead of five.
        fx.engine->scenes().unloadAll();
        std::vector<MeshRenderer*> made;
        for (int i = 0; i < props; ++i) {
            // Five props stand at x 2 to 18, well inside one cell.
            MeshRenderer& r = staticBox({i * 4.f + 2, 0, 2});
            MeshBuilder nb(2);
            // The near mesh has five faces in one submesh and one in the other, 12 triangles or 36
            // indices. The coarse one has three faces, 6 triangles or 18 indices.
            nb.box({0, 0.5f, 0}, {1, 1, 1}, {}, MeshBuilder::kAll & ~MeshBuilder::kPosX);
            nb.setSubmesh(1);
            nb.box({0, 0.5f, 0}, {1, 1, 1}, {}, MeshBuilder::kPosX);
            r.mesh = nb.build();
            // With differing materials the two submeshes would land in separate batches and
            // couldn't join into one piece.
            r.materials.push_back(r.materials[0]);  // the same look for both submeshes
            // The switch at 30 and the cull distance of 90 give the ranges checked below: near
            // pieces from 0 to 30, coarse ones from 30 to 90.
            r.lods = {{coarse, 30}};
            r.cullDistance = 90;
            made.push_back(&r);
        }
        update();
        ASSERT_EQ(batcher.cells().size(), 1u);
        const Batch& batch = batcher.cells().begin()->second.batches.at(0);
        EXPECT_EQ(batch.indices.size() / 3, size_t(props) * (12 + 6));
        // One piece a prop and level (its two submeshes join), levels in turn.
        ASSERT_EQ(batch.pieces.size(), size_t(2 * props));
        for (int k = 0; k < 2 * props; ++k) {
            const BatchPiece& p = batch.pieces[size_t(k)];
            // With five props, pieces 0 to 4 are the near meshes and 5 to 9 the coarse ones.
            const bool nearLevel = k < props;
            EXPECT_EQ(p.count, nearLevel ? 36u : 18u) << "piece " << k;
            EXPECT_EQ(p.nearDistance, nearLevel ? 0.f : 30.f);
            EXPECT_EQ(p.farDistance, nearLevel ? 30.f : 90.f);
            EXPECT_EQ(p.coarsest, !nearLevel);
            if (k > 0) {
                const BatchPiece& before = batch.pieces[size_t(k - 1)];
                EXPECT_EQ(p.first, before.first + before.count) << "pieces follow each other";
            }
        }
    }
}

}  // namespace
}  // namespace mivrel
