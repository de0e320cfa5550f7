// audiocheck: prints the level, seam, balance, harmony and mix figures of the built sounds and tunes.
//
//   audiocheck [--clashes] DATA_DIR
//
// DATA_DIR holds the built 0.wav .. 19.wav and 0.pttune .. 7.pttune. The tunes are rendered with the game's tune
// renderer at the mixer's rate; the mix is the game's (audio_measure.h). --clashes also lists every melody note
// that clashes with the bass or the harmony on a strong beat. A file that is missing or does not read gives
// "FILE: what is wrong" and exit status 1; bad arguments give exit status 2.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio_measure.h"

static const char* note_name(int key, char* buf) {
    static const char* names[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    snprintf(buf, 8, "%s%d", names[key % 12], (key / 12 - 1) % 10);
    return buf;
}

int main(int argc, char** argv) {
    int list_clashes = 0;
    const char* dir = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--clashes"))
            list_clashes = 1;
        else if (argv[i][0] == '-' || dir) {
            fprintf(stderr, "usage: audiocheck [--clashes] DATA_DIR\n");
            return 2;
        } else
            dir = argv[i];
    }
    if (!dir) {
        fprintf(stderr, "usage: audiocheck [--clashes] DATA_DIR\n");
        return 2;
    }
    std::string error;
    std::vector<std::vector<int16_t>> sounds(20);
    printf("sound  length s  peak dBFS  RMS dBFS  loudest 50 ms dBFS\n");
    for (int id = 0; id < 20; id++) {
        int rate = 0;
        std::string path = std::string(dir) + "/" + std::to_string(id) + ".wav";
        if (read_wav_mono16(path, &sounds[id], &rate, &error) != 0) {
            fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        AudioLevels l = measure_levels(sounds[id].data(), sounds[id].size(), 1);
        printf("%5d  %8.3f  %9.1f  %8.1f  %18.1f\n", id, l.seconds, l.peak_dbfs, l.rms_dbfs, l.loudest_dbfs);
    }

    printf(
        "\ntune  key        out  tempo  length s  loop s  peak dBFS  RMS dBFS  loudest 50 ms  drums dB  bass range"
        "  clashes  seam step  envelope dB  gap dB  end s\n");
    std::vector<TuneRender> tunes(8);
    for (int n = 0; n < 8; n++) {
        std::string path = std::string(dir) + "/" + std::to_string(n) + ".pttune";
        TuneRender& r = tunes[n];
        if (render_tune_file(path, 6.0, ~0u, &r, &error) != 0) {
            fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        const TuneData& t = *r.tune;
        unsigned drums = 0;
        for (int k = 0; k < t.track_count; k++)
            if (track_role(t, k) == ROLE_DRUMS) drums |= 1u << k;
        TuneRender stem;
        render_tune_file(path, 6.0, drums, &stem, &error);
        AudioLevels all = tune_levels(r), drum = tune_levels(stem);
        // whole render peak: the second pass and the tail count too
        AudioLevels whole = measure_levels(r.pcm.data(), r.frames(), 2);
        double outside = 0;
        std::string key = estimate_key(t, &outside);
        int low, high;
        bass_range(t, &low, &high);
        char a[8], b[8];
        std::vector<Clash> clashes = find_clashes(t);
        printf("%4d  %-9s  %3.0f%%  %5d  %8.2f  %6.2f  %9.1f  %8.1f  %13.1f  %8.1f  %4s-%-4s  %9zu", n, key.c_str(),
               100 * outside, t.bpm, (double)r.end_frame / AUDIO_RATE,
               r.loops ? (double)(r.end_frame - r.loop_frame) / AUDIO_RATE : 0.0, whole.peak_dbfs, all.rms_dbfs,
               all.loudest_dbfs, drum.rms_dbfs - all.rms_dbfs, note_name(low, a), note_name(high, b), clashes.size());
        if (r.loops) {
            SeamFigures s = measure_seam(r);
            printf("  %4d/%-4d  %11.1f  %6.1f      -\n", s.seam_step, s.steady_step, s.envelope_db, s.gap_db);
        } else {
            printf("  %9s  %11s  %6s  %5.2f\n", "-", "-", "-", (double)audible_end_frame(r) / AUDIO_RATE);
        }
        if (list_clashes)
            for (const Clash& c : clashes)
                printf("      bar %d beat %d: %s over %s (%s), %d semitones\n", c.bar, c.beat,
                       note_name(c.melody_key, a), note_name(c.other_key, b), t.tracks[c.other_track].name, c.interval);
    }

    printf("\nworst mix per tune (effect at the centre, every start frame):\n");
    double worst_margin = 999;
    int worst_tune = 0, worst_fx = 0;
    for (int n = 0; n < 8; n++) {
        MixFigures best = worst_mix(tunes[n], sounds[0], 0);
        int best_fx = 0;
        for (int id = 1; id < 20; id++) {
            MixFigures m = worst_mix(tunes[n], sounds[id], 0);
            if (m.margin_db < best.margin_db) best = m, best_fx = id;
        }
        printf("  tune %d + sound %2d: sum %6d, mixed peak %5d, margin %+.2f dB\n", n, best_fx, best.worst,
               best.mixed_peak, best.margin_db);
        if (best.margin_db < worst_margin) worst_margin = best.margin_db, worst_tune = n, worst_fx = best_fx;
    }
    printf("worst: sound %d over tune %d, margin %+.2f dB\n", worst_fx, worst_tune, worst_margin);
    return 0;
}
