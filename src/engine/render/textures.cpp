// The texture cache: packaged paths to shared textures, decoded with PngDecoder.
#include "engine/render/textures.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/io/packaged_data.h"
#include "engine/render/png_decoder.h"

namespace kel {

namespace {

// resolved file -> texture while anyone holds it.
std::map<std::string, std::weak_ptr<Texture>>& cache() {
    static std::map<std::string, std::weak_ptr<Texture>> c;
    return c;
}

bool g_deferred = false;

}  // namespace

void Textures::set_deferred_decoding(bool on) { g_deferred = on; }
bool Textures::is_deferred_decoding() { return g_deferred; }

std::string Textures::resolve(const std::string& path) {
    std::string absolute;
    if (PackagedData::resolve(path, absolute) != Error::OK) return "";
    return absolute;
}

bool Textures::exists(const std::string& path) { return PackagedData::exists(path, FileKind::TEXTURE); }

std::shared_ptr<Texture> Textures::decode_file(const std::string& file_path, const std::string& label) {
    DecodedImage image;
    if (!PngDecoder::decode_file(file_path, image)) return nullptr;
    return Texture::from_pixels(image.width, image.height, std::move(image.pixels), label);
}

std::shared_ptr<Texture> Textures::load(const std::string& path) { return load_all({path})[0]; }

std::vector<std::shared_ptr<Texture>> Textures::load_all(const std::vector<std::string>& paths) {
    std::vector<std::shared_ptr<Texture>> out(paths.size());
    struct Job {
        size_t first;  // the first place in paths that asks for this file
        std::string file;
        DecodedImage image;
        bool ok = false;
    };
    std::vector<Job> jobs;
    std::vector<std::pair<size_t, size_t>> repeats;  // (place in paths, job) for a file asked twice
    auto& c = cache();
    for (size_t i = 0; i < paths.size(); ++i) {
        // Keyed by the resolved file, so a test that moves the data root never gets a stale picture.
        std::string file = resolve(paths[i]);
        if (file.empty() || !exists(paths[i])) continue;
        if (auto it = c.find(file); it != c.end()) {
            if ((out[i] = it->second.lock())) continue;
            c.erase(it);
        }
        auto same = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) { return j.file == file; });
        if (same != jobs.end()) {
            repeats.emplace_back(i, size_t(same - jobs.begin()));
            continue;
        }
        if (g_deferred) {
            int w = 0, h = 0;
            if (!PngDecoder::read_size(file, w, h)) {
                log_warning(strf("Texture did not decode: %s", paths[i].c_str()));
                continue;
            }
            auto tex = Texture::deferred(w, h, file, paths[i]);
            c[file] = tex;
            out[i] = std::move(tex);
            continue;
        }
        jobs.push_back(Job{i, std::move(file), {}, false});
    }

    // Decoding is most of a scene's start-up: spread it over a few threads. The workers touch only
    // their jobs; textures are made and cached here on the calling thread.
    std::atomic<size_t> next{0};
    auto work = [&jobs, &next] {
        for (size_t k; (k = next.fetch_add(1)) < jobs.size();) {
            try {
                jobs[k].ok = PngDecoder::decode_file(jobs[k].file, jobs[k].image);
            } catch (const std::bad_alloc&) {
                jobs[k].ok = false;
            }
        }
    };
    const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min({MAX_DECODE_THREADS, hardware, jobs.size()}) - (jobs.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no thread to be had: the calling thread decodes the rest
        }
    }
    work();
    for (std::thread& t : threads) t.join();

    for (Job& j : jobs) {
        if (!j.ok) {
            log_warning(strf("Texture did not decode: %s", paths[j.first].c_str()));
            continue;
        }
        auto tex = Texture::from_pixels(j.image.width, j.image.height, std::move(j.image.pixels), paths[j.first]);
        c[j.file] = tex;
        out[j.first] = std::move(tex);
    }
    for (const auto& [i, k] : repeats) out[i] = out[jobs[k].first];
    return out;
}

size_t Textures::cached_count() {
    size_t n = 0;
    for (auto& [k, w] : cache()) n += !w.expired();
    return n;
}

}  // namespace kel
