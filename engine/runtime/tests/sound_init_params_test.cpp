/*
 * Takes SoundInitParams through readConfig and writeConfig on XML nodes held in memory, without
 * starting any sound. An absent entry is not treated alike for all fields: the flags and the
 * look-ahead time go back to 0, while init3D keeps the value it had. The flags are separate
 * attributes in the XML but bits of one number in the object, and the tests check that translation
 * in both directions.
 */
#include <gtest/gtest.h>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/sound/sound_interface.h"

namespace {

using Orvo::SoundInitParams;
using Orvo::XMLNode;

std::wstring attributeOf(const XMLNode* node, const wchar_t* key) {
    const Orvo::XMLAttribute* attribute = node ? node->findAttribute(key) : nullptr;
    return attribute ? attribute->getValue().str() : L"<none>";
}

TEST(SoundInitParams, EmptyNodeReadsDefaultsAndWritesThemBack) {
    XMLNode node(L"SOUNDINITPARAMS");
    SoundInitParams params;
    // Both fields start away from their defaults; otherwise a reset and an untouched field would
    // look the same after reading.
    params.creationFlags = 3;
    params.init3D = false;
    EXPECT_TRUE(params.readConfig(node));
    EXPECT_EQ(params.creationFlags, 0u);
    EXPECT_EQ(params.runtimeParams.lookAheadTime, 0u);
    EXPECT_FALSE(params.init3D) << "INIT_3D absent: the flag keeps its value";

    SoundInitParams fresh;
    fresh.readConfig(node);
    EXPECT_TRUE(fresh.init3D);
    XMLNode out(L"SOUNDINITPARAMS");
    EXPECT_TRUE(fresh.writeConfig(out));
    ASSERT_NE(out.getChild(L"CREATION_FLAGS"), nullptr);
    EXPECT_TRUE(out.getChild(L"CREATION_FLAGS")->attributes.empty());
    EXPECT_EQ(attributeOf(out.getChild(L"RUNTIME_PARAMS"), L"LOOK_AHEAD_TIME"), L"0");
    EXPECT_EQ(attributeOf(&out, L"INIT_3D"), L"1");
}

TEST(SoundInitParams, ReadsFlagsLookAheadAnd3D) {
    struct Case {
        const wchar_t* text;
        uint32_t flags;
        uint32_t lookAhead;
        bool init3D;
    };
    // AUDITION_MODE is worth 1 and DEBUG_MODE 2. Numbers other than 0 count as set, so "7" and "2"
    // are true, but "x1" does not: the third row gives 2, not 3.
    const Case cases[] = {
        {L"<S INIT_3D=\"0\"><CREATION_FLAGS AUDITION_MODE=\"1\"/></S>", 1, 0, false},
        {L"<S INIT_3D=\"7\"><CREATION_FLAGS DEBUG_MODE=\"1\" AUDITION_MODE=\"0\"/></S>", 2, 0, true},
        {L"<S><CREATION_FLAGS DEBUG_MODE=\"2\" AUDITION_MODE=\"x1\"/><RUNTIME_PARAMS LOOK_AHEAD_TIME=\"250\"/></S>", 2,
         250, true},
    };
    for (const Case& c : cases) {
        XMLNode node;
        ASSERT_TRUE(Orvo::loadConfigText(node, c.text));
        SoundInitParams params;
        params.readConfig(node);
        EXPECT_EQ(params.creationFlags, c.flags) << c.text;
        EXPECT_EQ(params.runtimeParams.lookAheadTime, c.lookAhead) << c.text;
        EXPECT_EQ(params.init3D, c.init3D) << c.text;
    }
}

TEST(SoundInitParams, WritesSetFlagsAndOmitsTheDefaultLookAhead) {
    SoundInitParams params;
    params.creationFlags = SoundInitParams::AUDITION_MODE | SoundInitParams::DEBUG_MODE;
    params.runtimeParams.lookAheadTime = 250;
    params.init3D = false;
    XMLNode out(L"SOUNDINITPARAMS");
    params.writeConfig(out);
    EXPECT_EQ(attributeOf(out.getChild(L"CREATION_FLAGS"), L"AUDITION_MODE"), L"1");
    EXPECT_EQ(attributeOf(out.getChild(L"CREATION_FLAGS"), L"DEBUG_MODE"), L"1");
    ASSERT_NE(out.getChild(L"RUNTIME_PARAMS"), nullptr);
    // A look-ahead time of 250 is left out as an attribute, yet the RUNTIME_PARAMS element itself
    // is still written.
    EXPECT_TRUE(out.getChild(L"RUNTIME_PARAMS")->attributes.empty());
    EXPECT_EQ(attributeOf(&out, L"INIT_3D"), L"0");

    SoundInitParams back;
    back.readConfig(out);
    EXPECT_EQ(back.creationFlags, params.creationFlags);
    EXPECT_FALSE(back.init3D);
}

}  // namespace
