/*
 * Writes small sample files, loads them, plays them, and checks the result in block files, sample
 * buffers and mixed frames. Loading reads a block file when a good one exists and otherwise
 * rebuilds it from the sample files, so the first tests compare its records with the loaded
 * buffers. The later ones start sounds through sound_play or the calls for radio, warnings and
 * loops, and ask sound_channel_sample which row a channel holds. Those calls remember channel
 * numbers and depend on globals such as view_mode and global_time, so several cases reset these by
 * hand before the next call.
 */
#include <sys/wait.h>
#include <unistd.h>

#include "game/sound/sound_fixture.h"
#include "library/sound/mixer.h"
#include "library/system/memory.h"
#include "support/expect_fatal.h"

namespace {

namespace fs = std::filesystem;

// One entry of a block file as parse_block found it, with length as stored in the file and bytes
// holding exactly that many.
struct record {
    int32_t row, length;
    std::vector<uint8_t> bytes;
};

// The records of a block file; false when it does not end in -1 exactly at its end.
bool parse_block(const std::vector<uint8_t>& b, bool with_total, int32_t* total,
                 std::vector<record>* out) {
    size_t at = 0;
    // The full set's file opens with a total and the minimal set's does not. Without one, total is
    // not written and may be null.
    if (with_total) {
        if (b.size() < 4) return false;
        *total = static_cast<int32_t>(get_le32(b.data()));
        at = 4;
    }
    while (at + 4 <= b.size()) {
        int32_t row = static_cast<int32_t>(get_le32(b.data() + at));
        at += 4;
        // The end mark is a row of -1 with no length after it, so it is tested before a length is
        // read. A record of four bytes plus the mark takes 4 + 4 + 4 + 4 = 16 bytes.
        if (row == -1) return at == b.size();
        if (at + 4 > b.size()) return false;
        int32_t length = static_cast<int32_t>(get_le32(b.data() + at));
        at += 4;
        // The sign is tested first, because a negative length cast to size_t would turn into a
        // huge one.
        if (length < 0 || at + static_cast<size_t>(length) > b.size()) return false;
        out->push_back({row, length,
                        std::vector<uint8_t>(b.begin() + static_cast<long>(at),
                                             b.begin() + static_cast<long>(at) + length)});
        at += static_cast<size_t>(length);
    }
    // Reached when fewer than four bytes are left and no end mark was met. The records read so far
    // stay in out.
    return false;
}

void put(std::vector<uint8_t>& b, int32_t v) {
    uint8_t w[4];
    put_le32(w, static_cast<uint32_t>(v));
    b.insert(b.end(), w, w + 4);
}

// The level a constant-valued sample mixes to at a device volume 0..64, centre pan.
double expected_level(uint8_t value, int32_t device_volume) {
    int32_t db = snd_volume_to_db(device_volume);
    // The decibel value is in hundredths, and -10000 counts as silence. The byte 0xC0 lies 64
    // above the midpoint 128 and gives 64 x 256 = 16384 before the gain. Pass values of 128 or
    // more: level() averages absolute values, so a negative result could not match it.
    double gain = db <= -10000 ? 0 : std::pow(10.0, db / 2000.0);
    return (value - 128) * 256 * gain;
}

}  // namespace

TEST_F(GameSound, TheFirstStartWritesTheBlockFileAndTheNextLoadsTheSameFromIt) {
    // The four rows leave gaps between them and include both ends of the table, 0 and 206. A row
    // without a file gets no record, so the block file holds four.
    write_sample(0, 1000, 0xA0);
    write_sample(8, 700, 0x30);
    write_file(path_of(32), {0xFF, 0x00});  // shorter than the smallest record
    write_sample(206, 50, 0xC0);
    sound_load_samples();
    EXPECT_EQ(sound_samples_loaded, 1);

    std::vector<uint8_t> block = read_host(dir.path / "sound" / "maximal.blk");
    int32_t total = 0;
    std::vector<record> records;
    ASSERT_TRUE(parse_block(block, true, &total, &records));
    // The total counts the bytes of the files as they are, so row 32 adds 2 although its padded
    // record has a length of 4.
    EXPECT_EQ(total, 1000 + 700 + 2 + 50);
    ASSERT_EQ(records.size(), 4u);
    struct want {
        int32_t row, length;
    } wants[] = {{0, 1000}, {8, 700}, {32, 4}, {206, 50}};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(records[i].row, wants[i].row);
        EXPECT_EQ(records[i].length, wants[i].length);
    }
    // The short file is padded with silence, never with whatever memory held.
    EXPECT_EQ(records[2].bytes, (std::vector<uint8_t>{0xFF, 0x00, 0x80, 0x80}));

    // Copies from the load out of the sample files. They must be taken before sound_free_samples,
    // as they are what the load out of the block file is compared with.
    std::vector<std::vector<uint8_t>> first;
    for (const want& w : wants)
        first.push_back(buffer_bytes(sound_sample_table[w.row].buffer, w.length));
    EXPECT_EQ(first[0], std::vector<uint8_t>(1000, 0xA0));
    EXPECT_EQ(sound_sample_table[5].buffer, nullptr) << "a missing file stays unloaded";

    // The second start has only the block file.
    sound_free_samples();
    EXPECT_EQ(sound_samples_loaded, 0);
    for (const want& w : wants) fs::remove(path_of(w.row));
    sound_load_samples();
    for (size_t i = 0; i < 4; i++) {
        const sound_sample& s = sound_sample_table[wants[i].row];
        ASSERT_NE(s.buffer, nullptr) << wants[i].row;
        EXPECT_EQ(s.length, wants[i].length);
        EXPECT_EQ(buffer_bytes(s.buffer, wants[i].length), first[i]) << wants[i].row;
    }
    EXPECT_EQ(read_host(dir.path / "sound" / "maximal.blk"), block)
        << "a good block file is only read";
}

TEST_F(GameSound, ADamagedBlockFileIsRebuiltFromTheSampleFiles) {
    write_sample(3, 400, 0xB0);
    write_sample(12, 300, 0x50);
    struct damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Takes the bytes by value, so each case extends its own copy. The stated length and the
    // number of data bytes are separate arguments, which lets a header claim more than follows it.
    // The filler 0x77 differs from the samples' 0xB0 and 0x50, so data taken from a damaged file
    // would be noticed.
    auto rec = [](std::vector<uint8_t> b, int32_t row, int32_t length, size_t data) {
        put(b, row);
        put(b, length);
        b.insert(b.end(), data, 0x77);
        return b;
    };
    // Four bytes in the place of the total, with which all the cases but the last two begin.
    std::vector<uint8_t> total(4, 0);
    std::vector<uint8_t> end;
    put(end, -1);
    auto with_end = [&](std::vector<uint8_t> b) {
        b.insert(b.end(), end.begin(), end.end());
        return b;
    };
    // Each case breaks one rule of the records: rows run from 0 to 206 and appear once, a length
    // is at least 4 and stays inside the file, and the end mark is the last thing in it. The huge
    // length also overflows when it is added to an offset in 32 bits: the data starts at byte 12,
    // and 12 + 0x7FFFFFFF does not fit.
    damage damages[] = {
        {"row past the table", with_end(rec(total, 207, 10, 10))},
        {"negative row", with_end(rec(total, -2, 10, 10))},
        {"row twice", with_end(rec(rec(total, 3, 10, 10), 3, 10, 10))},
        {"length below 4", with_end(rec(total, 3, 3, 3))},
        {"length past the end", with_end(rec(total, 3, 5000, 10))},
        {"huge length", with_end(rec(total, 3, 0x7FFFFFFF, 10))},
        {"no end mark", rec(total, 3, 10, 10)},
        {"bytes after the end mark",
         [&] {
             std::vector<uint8_t> b = with_end(rec(total, 3, 10, 10));
             b.push_back(0);
             return b;
         }()},
        {"cut inside the total", {1, 2}},
        {"empty", {}},
    };
    for (const damage& d : damages) {
        // Without this the buffers of the previous round would still be loaded and could hide a
        // failed rebuild.
        sound_free_samples();
        write_file(dir.path / "sound" / "maximal.blk", d.bytes);
        sound_load_samples();
        int32_t t = 0;
        std::vector<record> records;
        ASSERT_TRUE(parse_block(read_host(dir.path / "sound" / "maximal.blk"), true, &t, &records))
            << d.what;
        ASSERT_EQ(records.size(), 2u) << d.what;
        EXPECT_EQ(records[0].row, 3) << d.what;
        EXPECT_EQ(records[1].row, 12) << d.what;
        EXPECT_EQ(buffer_bytes(sound_sample_table[3].buffer, 400), std::vector<uint8_t>(400, 0xB0))
            << d.what;
        EXPECT_EQ(sound_sample_table[12].length, 300) << d.what;
        // No temporary file may stay behind once the rebuilt block file is in place.
        EXPECT_FALSE(fs::exists(dir.path / "sound" / "maximal.tmp")) << d.what;
    }
}

TEST_F(GameSound, AWriteKilledHalfWayLeavesTheOldBlockFileWhole) {
    write_rows(0, 20, 5000);
    std::vector<uint8_t> damaged = {1, 2, 3};
    write_file(dir.path / "sound" / "maximal.blk", damaged);
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed outright while the samples are being copied into the new file.
        static int pieces = 0;
        // Set in the child alone, so the parent's own load further down runs to its end. The
        // counter is static because a lambda without captures can still reach it. The eighth piece
        // ends the process, well before 21 samples of 5000 bytes are through.
        file_set_piece_hook_for_tests([] {
            if (++pieces == 8) _exit(3);
        });
        sound_load_samples();
        // Reached when the load finished uncut. Status 0 then fails the check for 3 in the parent.
        // Leaving with _exit also keeps the child from returning into the test runner and cleaning
        // up the folder it shares with the parent.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3) << "the write was cut short";
    EXPECT_EQ(read_host(dir.path / "sound" / "maximal.blk"), damaged);

    // Whatever the killed write left behind must not stand in the way of the next load, which
    // finds the three damaged bytes and rebuilds all 21 records.
    sound_load_samples();
    int32_t total = 0;
    std::vector<record> records;
    EXPECT_TRUE(parse_block(read_host(dir.path / "sound" / "maximal.blk"), true, &total, &records));
    EXPECT_EQ(records.size(), 21u);
}

TEST_F(GameSound, TheMinimalSetHasOnlyItsRowsAndNeedsEveryOne) {
    write_rows(0, 60);
    // Files exist for rows 0 to 60, yet the minimal set takes rows 0 to 44, which makes 45
    // records.
    sound_effects_level = 1;
    sound_load_samples();
    EXPECT_EQ(sound_sample_table[0].buffer, nullptr) << "the full set loads only at level 0";
    sound_load_samples_minimal();
    EXPECT_EQ(sound_samples_loaded, 1);
    std::vector<record> records;
    ASSERT_TRUE(
        parse_block(read_host(dir.path / "sound" / "minimal.blk"), false, nullptr, &records));
    ASSERT_EQ(records.size(), 45u);
    for (size_t i = 0; i < records.size(); i++) EXPECT_EQ(records[i].row, static_cast<int32_t>(i));
    EXPECT_NE(sound_sample_table[44].buffer, nullptr);
    EXPECT_EQ(sound_sample_table[45].buffer, nullptr);

    // Read back, it tops up only the rows that have no buffer yet.
    snd_buffer* kept = sound_sample_table[7].buffer;
    // The pointer is cleared by hand after the release, since a null buffer is what marks the row
    // as unloaded. With its sample file gone too, row 9 can come back only from the block file.
    snd_release_buffer(sound_sample_table[9].buffer);
    sound_sample_table[9].buffer = nullptr;
    fs::remove(path_of(9));
    sound_load_samples_minimal();
    EXPECT_EQ(sound_sample_table[7].buffer, kept);
    EXPECT_EQ(buffer_bytes(sound_sample_table[9].buffer, 300), std::vector<uint8_t>(300, 0x90 + 9));

    // Rebuilding it without one of its rows is fatal and names the file.
    fs::remove(dir.path / "sound" / "minimal.blk");
    std::string text = fatal_text_of([] { sound_load_samples_minimal(); });
    EXPECT_NE(text.find("XPLLRG11"), std::string::npos) << text;
}

TEST_F(GameSound, VolumesAreScaledByTheMasterVolume) {
    write_sample(5, 2000, 0xC0);
    sound_load_samples();
    struct row {
        // The device volume is volume x master / 63, rounded down: 40 x 31 / 63 = 19.7 gives 19,
        // and 63 x 31 / 63 gives 31.
        int32_t volume, master, device;
    } rows[] = {{40, 63, 40}, {63, 63, 63}, {40, 31, 19}, {63, 31, 31}, {20, 0, 0}};
    for (const row& r : rows) {
        sound_volume = r.master;
        int32_t c = sound_play(5, r.volume, 0x8000);
        ASSERT_GE(c, 0);
        EXPECT_NEAR(level(mix(50)), expected_level(0xC0, r.device), 3)
            << r.volume << " " << r.master;
        // Frees the channel, so the next row is not measured together with this sound.
        snd_channel_stop(c);
    }
}

TEST_F(GameSound, OneSampleSoundsOnSeveralChannelsUntilAllSixteenAreBusy) {
    write_sample(0, 1000, 0xA0);
    write_sample(9, 1000, 0xA0);
    sound_load_samples();
    // Two explosions at once: separate channels from the same loaded sample, twice as loud.
    int32_t a = sound_play(9, 63, 0x8000);
    double one = level(mix(20));
    int32_t b = sound_play(9, 63, 0x8000);
    EXPECT_NE(a, b);
    EXPECT_NEAR(level(mix(20)), 2 * one, 4);
    // Both explosions have to go first, as the loop below expects the channels to be handed out
    // from 0 upwards.
    sound_stop_all();

    std::vector<int32_t> used;
    for (int i = 0; i < 16; i++) used.push_back(sound_play(0, 10, 0x8000));
    for (int i = 0; i < 16; i++) EXPECT_EQ(used[static_cast<size_t>(i)], i);
    EXPECT_EQ(sound_play(0, 10, 0x8000), -1);
    mix(5000);  // looping sounds never free their channel
    EXPECT_EQ(sound_play(9, 10, 0x8000), -1);
    snd_channel_stop(6);
    // Channel 6 is the one free channel, so the blast must land there.
    EXPECT_EQ(sound_play(9, 10, 0x8000), 6);
}

TEST_F(GameSound, PlayIsRefusedForRowsOutsideTheTableUnloadedRowsOrEffectsOff) {
    write_sample(1, 500, 0xA0);
    sound_load_samples();
    // The valid rows end at 206. Besides the two values next to the table's ends, two far larger
    // ones are tried.
    for (int32_t sample : {-1, 207, 130 + 100000, 164 + 500})
        EXPECT_EQ(sound_play(sample, 30, 0x8000), -1) << sample;
    EXPECT_EQ(sound_play(2, 30, 0x8000), -1) << "not loaded";
    sound_effects = 0;
    EXPECT_EQ(sound_play(1, 30, 0x8000), -1);
    sound_effects = 1;
    EXPECT_GE(sound_play(1, 30, 0x8000), 0);
}

TEST_F(GameSound, RadioSlotsDropWhatWouldOverlapExceptMissionAccomplished) {
    write_rows(0, 206, 3000);
    sound_load_samples();

    sound_play_message(60);
    int32_t first = sound_message_channel;
    ASSERT_GE(first, 0);
    sound_play_message(61);
    EXPECT_EQ(sound_channel_sample(first), 60) << "a message while one is heard is dropped";
    EXPECT_EQ(sound_message_channel, first);

    // The speech slot is separate from the message slot, so row 140 starts although the message is
    // still being heard.
    sound_play_speech(140);
    int32_t speech = sound_speech_channel;
    ASSERT_GE(speech, 0);
    sound_play_speech(141);
    // A dropped speech must not be noted as the last one either.
    EXPECT_EQ(sound_last_speech, 140);
    EXPECT_EQ(sound_channel_sample(speech), 140);
    sound_play_speech(159);
    EXPECT_EQ(sound_last_speech, 159) << "mission accomplished cuts the running speech";
    EXPECT_EQ(sound_channel_sample(sound_speech_channel), 159);

    // Once heard to the end, the slot takes the next one.
    mix(11025);
    sound_play_message(62);
    EXPECT_EQ(sound_channel_sample(sound_message_channel), 62);

    // The click takes the speech slot.
    sound_stop_all();
    sound_play_click();
    EXPECT_EQ(sound_channel_sample(sound_speech_channel), SND_CLICK);
}

TEST_F(GameSound, OutsideTheCockpitRadioWarningsAndClicksAreSilent) {
    write_rows(0, 206);
    sound_load_samples();
    using call = void (*)();
    struct row {
        const char* what;
        call play;
        int32_t* slot;
    } rows[] = {
        {"speech", [] { sound_play_speech(140); }, &sound_speech_channel},
        {"message", [] { sound_play_message(60); }, &sound_message_channel},
        {"warning", [] { sound_play_throttled(25); }, &sound_warning_channel},
        {"click", [] { sound_play_click(); }, &sound_speech_channel},
    };
    // View 0 is the cockpit. It comes last and shows that the same four calls do sound there, so
    // the silence before it is due to the view.
    for (int32_t view : {1, 2, 5, 11, 13, 0}) {
        for (const row& r : rows) {
            // This empties the speech and message slots, while the warning slot and its next
            // allowed time are reset by hand. Otherwise the throttle could silence row 25, and the
            // view would get the credit.
            sound_stop_all();
            sound_warning_channel = -1;
            sound_warning_next[0] = 0;
            view_mode = view;
            r.play();
            if (view == 0)
                EXPECT_GE(*r.slot, 0) << r.what;
            else
                EXPECT_EQ(*r.slot, -1) << r.what << " in view " << view;
        }
    }
}

TEST_F(GameSound, WarningTonesAreScaledByTheThreatSettingAndThrottledByItsDelay) {
    write_sample(26, 200, 0xC0);
    sound_load_samples();
    struct row {
        // The volume is 20 for each whole hundred of the percentage: 99 gives 0, 150 still gives
        // 20 and 200 gives 40. A volume of 0 still takes a channel, as the check for a channel
        // below requires.
        int32_t percent, volume;
    } rows[] = {{0, 0}, {99, 0}, {100, 20}, {150, 20}, {200, 40}};
    for (const row& r : rows) {
        sound_stop_all();
        sound_warning_next[1] = 0;
        sound_warning_percent = r.percent;
        sound_play_throttled(26);
        ASSERT_GE(sound_warning_channel, 0) << r.percent;
        EXPECT_NEAR(level(mix(20)), expected_level(0xC0, r.volume), 3) << r.percent;
    }

    sound_stop_all();
    sound_warning_percent = 100;
    // Each unit of the delay is worth 200 of global_time, so a tone started at 1000 may sound
    // again from 1000 + 2 x 200 = 1400, but not at 1399.
    sound_warning_delay = 2;
    global_time = 1000;
    sound_warning_next[1] = 0;
    sound_play_throttled(26);
    int32_t c = sound_warning_channel;
    ASSERT_GE(c, 0);
    sound_play_throttled(26);
    EXPECT_EQ(sound_warning_channel, c) << "nothing while the tone plays";
    // Plays the 200-byte tone out, so that from here on the delay alone holds the next one back.
    mix(1000);
    global_time = 1399;
    sound_play_throttled(26);
    EXPECT_EQ(sound_channel_sample(sound_warning_channel), -1) << "nothing before the delay";
    global_time = 1400;
    sound_play_throttled(26);
    EXPECT_EQ(sound_channel_sample(sound_warning_channel), 26);
    sound_play_throttled(24);
    sound_play_throttled(30);  // outside the tones: no slot of its own
    EXPECT_EQ(sound_channel_sample(sound_warning_channel), 26);
}

TEST_F(GameSound, ViewLoopsFollowTheCameraOneAtATime) {
    write_rows(0, 40);
    sound_load_samples();
    sound_view_loop_engine();
    int32_t engine = sound_view_loop_channel;
    EXPECT_EQ(sound_channel_sample(engine), SND_ENGINE);
    sound_view_loop_engine();
    EXPECT_EQ(sound_view_loop_channel, engine) << "the same loop again changes nothing";

    // The old loop is looked for on all channels, since the new one may have taken over its
    // channel.
    sound_view_loop_tank();
    for (int c = 0; c < SND_CHANNELS; c++)
        EXPECT_NE(sound_channel_sample(c), SND_ENGINE) << "the old loop stops";
    EXPECT_EQ(sound_channel_sample(sound_view_loop_channel), SND_TANK);
    EXPECT_EQ(sound_view_loop_state, SND_TANK);

    // Above level 0 the powered-weapon loop keeps the old one; free fall stops it into silence.
    sound_effects_level = 1;
    int32_t tank = sound_view_loop_channel;
    sound_view_loop_powered();
    EXPECT_EQ(sound_channel_sample(tank), SND_TANK);
    sound_view_loop_freefall();
    EXPECT_EQ(sound_channel_sample(tank), -1);
    EXPECT_EQ(sound_view_loop_state, -1);
    // Back at level 0, the call that just ended in silence starts its loop.
    sound_effects_level = 0;
    sound_view_loop_freefall();
    EXPECT_EQ(sound_channel_sample(sound_view_loop_channel), SND_FREEFALL);

    sound_stop_view_loops();
    for (int c = 0; c < SND_CHANNELS; c++) EXPECT_EQ(sound_channel_sample(c), -1);
}

TEST_F(GameSound, TheOwnEngineLoopTakesItsPitchAndIsQuietBelow5000Hertz) {
    write_sample(0, 4000, 0xC0);
    sound_load_samples();
    sound_view_loop_engine();
    struct row {
        // Below 5000 Hz the volume falls in proportion, 30 x frequency / 5000, so 2500 gives 15.
        // The sample has one constant value, so a change of pitch does not alter the measured
        // level and the volume shows by itself.
        int32_t frequency, volume;
    } rows[] = {
        {11025, 30}, {5000, 30}, {2500, 15}, {50, 0}};  // 50 is raised to 100: 30 x 100 / 5000
    for (const row& r : rows) {
        sound_update_view_loop(r.frequency);
        EXPECT_NEAR(level(mix(20)), expected_level(0xC0, r.volume), 3) << r.frequency;
    }
    // Outside the cockpit the views set the volume; the loop keeps it.
    view_mode = 2;
    sound_set_view_loop_volume(50);
    sound_update_view_loop(11025);
    EXPECT_NEAR(level(mix(20)), expected_level(0xC0, 50), 3);
}

TEST_F(GameSound, GunStallAndAfterburnerStartOnceAndStopEveryCopy) {
    write_rows(0, 40);
    sound_load_samples();
    sound_gun_start();
    sound_gun_start();
    // Counting over all channels finds a second copy even when its number was not remembered.
    int guns = 0;
    for (int c = 0; c < SND_CHANNELS; c++) guns += sound_channel_sample(c) == SND_GUN;
    EXPECT_EQ(guns, 1);
    // sound_gun_stop must end this copy too, although sound_gun_start did not start it.
    sound_play(SND_GUN, 40, 0x8000);  // a launch sound of the same sample
    sound_gun_stop();
    for (int c = 0; c < SND_CHANNELS; c++) EXPECT_NE(sound_channel_sample(c), SND_GUN);
    EXPECT_EQ(sound_gun_on, 0);

    sound_stall_warning();
    sound_stall_warning();
    EXPECT_EQ(sound_channel_sample(sound_stall_channel), SND_STALL);
    sound_stop_stall_warning();
    EXPECT_EQ(sound_channel_sample(sound_stall_channel), -1);

    sound_afterburner_on();
    int32_t ab = sound_afterburner_channel;
    sound_afterburner_on();
    EXPECT_EQ(sound_afterburner_channel, ab);
    EXPECT_EQ(sound_channel_sample(ab), SND_AFTERBURNER);
}

TEST_F(GameSound, AfterStopAllTheNextFlightStartsItsEngineGunAndStallAgain) {
    write_rows(0, 40);
    sound_load_samples();
    sound_view_loop_engine();
    sound_gun_start();
    sound_stall_warning();
    // Stopping the channels is not enough: the start calls do nothing while their sound counts as
    // running, so this must also forget the loop, gun and stall. If it did not, the three calls
    // below would leave the next flight silent.
    sound_stop_all();
    for (int c = 0; c < SND_CHANNELS; c++) EXPECT_EQ(sound_channel_sample(c), -1);
    EXPECT_EQ(sound_message_channel, -1);
    EXPECT_EQ(sound_speech_channel, -1);
    sound_view_loop_engine();
    sound_gun_start();
    sound_stall_warning();
    EXPECT_EQ(sound_channel_sample(sound_view_loop_channel), SND_ENGINE);
    EXPECT_EQ(sound_channel_sample(sound_stall_channel), SND_STALL);
    int guns = 0;
    for (int c = 0; c < SND_CHANNELS; c++) guns += sound_channel_sample(c) == SND_GUN;
    EXPECT_EQ(guns, 1);
}

TEST_F(GameSound, MoreThanEightBlastsCountAsTooManyExplosions) {
    write_rows(0, 40);
    sound_load_samples();
    // Eight blasts, with rows 8 and 9 there twice, so playing copies are counted and not distinct
    // rows. Eight is still allowed, and the ninth below tips the count.
    int rows[] = {7, 8, 9, 10, 11, 21, 8, 9};
    for (int r : rows) sound_play(r, 20, 0x8000);
    sound_play(5, 20, 0x8000);  // a crash is not a blast
    EXPECT_FALSE(sound_count_explosions());
    sound_play(10, 20, 0x8000);
    EXPECT_TRUE(sound_count_explosions());
}

TEST_F(GameSound, MasterVolumeIsStoredAndReachesThePlayingStream) {
    write_sample(0, 100, 0xA0);
    sound_load_samples();
    sound_set_master_volume(31);
    EXPECT_EQ(sound_volume, 31);
    EXPECT_EQ(sound_music_volume, 31);
    // Values above the range are held at 63.
    sound_set_master_volume(500);
    EXPECT_EQ(sound_volume, 63);
}

TEST_F(GameSound, SamplesOnTheCdRomPlayEvenWithNoFolderToCacheThemIn) {
    fs::path cd = dir.path / "cd";
    fs::create_directories(cd / "sound");
    std::ofstream(cd / "sound" / "XPLBIG11.raw", std::ios::binary) << std::string(600, '\x30');
    // With the folder gone there is neither a sample file nor a place for the block file, so the
    // sound has to come from the CD path. Loading must not create the folder either.
    fs::remove_all(dir.path / "sound");
    setenv("VYR_DRIVE_D", cd.c_str(), 1);
    cd_set_path("D:\\");
    sound_load_samples();
    EXPECT_EQ(sound_samples_loaded, 1);
    ASSERT_NE(sound_sample_table[8].buffer, nullptr);
    EXPECT_EQ(buffer_bytes(sound_sample_table[8].buffer, 600), std::vector<uint8_t>(600, 0x30));
    EXPECT_GE(sound_play(8, 63, 0x8000), 0);
    EXPECT_FALSE(fs::exists(dir.path / "sound"));
    // The path is a global that outlives the fixture. It is freed and set to null, and the drive
    // variable removed, so that later tests do not look on this CD.
    mem_free(global_cd_path, __FILE__, __LINE__);
    global_cd_path = nullptr;
    unsetenv("VYR_DRIVE_D");
}

TEST_F(GameSound, ASlotWhoseSoundEndedLeavesTheNextSoundOnItsChannelAlone) {
    write_sample(0, 1000, 0xA0);
    write_sample(25, 100, 0xA0);
    write_sample(9, 4000, 0xC0);
    sound_load_samples();
    // A warning tone ends and a blast takes its channel: the next tone is not held back by it.
    sound_play_throttled(25);
    int32_t tone = sound_warning_channel;
    // The 100-byte tone has ended after this, but sound_warning_channel still holds its number.
    mix(500);
    int32_t blast = sound_play(9, 63, 0x8000);
    // The case means something only if the blast really got the tone's old channel, so the test
    // ends here when it did not.
    ASSERT_EQ(blast, tone);
    sound_play_throttled(25);
    EXPECT_EQ(sound_channel_sample(sound_warning_channel), 25);
    sound_stop_all();

    // The view loops stop (free fall above level 0) and a blast takes the loop's channel: the
    // per-frame loop update no longer sets its volume or pitch.
    sound_view_loop_engine();
    int32_t loop = sound_view_loop_channel;
    sound_effects_level = 1;
    sound_view_loop_freefall();
    ASSERT_EQ(sound_play(9, 63, 0x8000), loop);
    double before = level(mix(20));
    // The blast plays at 63 and the cockpit engine at 30, so an update that still reached this
    // channel would show as a drop in level.
    sound_update_view_loop(11025);
    EXPECT_NEAR(level(mix(20)), before, 3);
}
