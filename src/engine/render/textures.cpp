// The texture cache: packaged paths to shared textures, and the threads that decode them.
#include "engine/render/textures.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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

// Loaded textures not handed to the background workers yet.
std::vector<std::weak_ptr<Texture>>& waiting() {
    static std::vector<std::weak_ptr<Texture>> w;
    return w;
}

bool g_deferred = false;
bool g_whole = false;

size_t helper_threads(size_t jobs) {
    const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    return std::min({Textures::MAX_DECODE_THREADS, hardware, jobs}) - (jobs == 0 ? 0 : 1);
}

// The background workers: textures decoded in the order handed over, on threads below the game's
// priority. Stopped, and joined, when the program ends.
class DecodeAhead {
public:
    ~DecodeAhead() {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
            _queue.clear();
        }
        _wake.notify_all();
        for (std::thread& t : _threads) t.join();
    }

    void push(std::vector<std::weak_ptr<Texture>>& textures) {
        std::lock_guard lock(_mutex);
        for (auto& t : textures) _queue.push_back(std::move(t));
        textures.clear();
        const size_t wanted = std::max<size_t>(1, helper_threads(Textures::MAX_DECODE_THREADS));
        while (_threads.size() < wanted) {
            try {
                _threads.emplace_back([this] { _work(); });
            } catch (const std::system_error&) {
                break;  // no thread: textures decode when first drawn
            }
        }
        _wake.notify_all();
    }

    void wait_idle() {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return (_queue.empty() && _busy == 0) || _threads.empty(); });
    }

private:
    void _work() {
#ifdef __linux__
        // Below the game's thread, so a frame is never late for art decoded ahead of it.
        setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
#endif
        std::unique_lock lock(_mutex);
        while (true) {
            _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
            if (_stop) return;
            std::weak_ptr<Texture> next = std::move(_queue.front());
            _queue.pop_front();
            ++_busy;
            lock.unlock();
            if (auto tex = next.lock()) tex->decode();
            lock.lock();
            --_busy;
            if (_queue.empty() && _busy == 0) _idle.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::deque<std::weak_ptr<Texture>> _queue;
    std::vector<std::thread> _threads;
    size_t _busy = 0;
    bool _stop = false;
};

DecodeAhead& decode_ahead_workers() {
    static DecodeAhead workers;
    return workers;
}

}  // namespace

void Textures::set_deferred_decoding(bool on) { g_deferred = on; }
bool Textures::is_deferred_decoding() { return g_deferred; }
void Textures::set_whole_decoding(bool on) { g_whole = on; }
bool Textures::is_whole_decoding() { return g_whole; }

std::string Textures::resolve(const std::string& path) {
    std::string absolute;
    if (PackagedData::resolve(path, absolute) != Error::OK) return "";
    return absolute;
}

std::shared_ptr<Texture> Textures::decode_file(const std::string& file_path, const std::string& label) {
    DecodedImage image;
    if (!PngDecoder::decode_file(file_path, image)) return nullptr;
    return Texture::from_pixels(image.width, image.height, std::move(image.pixels), label);
}

std::shared_ptr<Texture> Textures::load(const std::string& path) { return load_all({path})[0]; }

std::vector<std::shared_ptr<Texture>> Textures::load_all(const std::vector<std::string>& paths) {
    std::vector<std::shared_ptr<Texture>> out(paths.size());
    auto& c = cache();
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!PackagedData::has_kind_extension(paths[i], FileKind::TEXTURE)) continue;
        // Keyed by the resolved file, so a test that moves the data root never gets a stale picture.
        const std::string file = resolve(paths[i]);
        if (file.empty()) continue;
        if (auto it = c.find(file); it != c.end()) {
            if ((out[i] = it->second.lock())) continue;
            c.erase(it);
        }
        const BytesRead read = PackagedData::read_bytes(paths[i]);
        if (!read.ok()) continue;  // missing, or not a regular file
        int w = 0, h = 0;
        const auto* head = reinterpret_cast<const uint8_t*>(read.bytes->data());
        if (!PngDecoder::read_size(head, read.bytes->size(), w, h) || w > PngDecoder::MAX_SIDE ||
            h > PngDecoder::MAX_SIDE || !PngDecoder::check_chunks(head, read.bytes->size())) {
            log_warning(strf("Texture did not decode: %s", paths[i].c_str()));
            continue;
        }
        auto tex = Texture::encoded(w, h, read.bytes, paths[i], g_whole);
        c[file] = tex;
        auto& pending = waiting();
        if (pending.size() >= 512)
            std::erase_if(pending, [](const std::weak_ptr<Texture>& t) { return t.expired(); });
        pending.push_back(tex);
        out[i] = std::move(tex);
    }
    return out;
}

void Textures::decode_now(const std::vector<const Texture*>& textures) {
    std::vector<const Texture*> jobs;
    for (const Texture* t : textures)
        if (t && !t->is_decoded() && std::find(jobs.begin(), jobs.end(), t) == jobs.end()) jobs.push_back(t);
    if (jobs.empty()) return;
    // Side by side: each thread takes the next texture; one a background worker holds is waited for.
    std::atomic<size_t> next{0};
    auto work = [&jobs, &next] {
        for (size_t k; (k = next.fetch_add(1)) < jobs.size();) jobs[k]->decode();
    };
    std::vector<std::thread> threads;
    for (size_t t = 0, n = helper_threads(jobs.size()); t < n; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no thread to be had: the calling thread decodes the rest
        }
    }
    work();
    for (std::thread& t : threads) t.join();
}

void Textures::decode_ahead() {
    auto& w = waiting();
    std::erase_if(w, [](const std::weak_ptr<Texture>& t) {
        const auto tex = t.lock();
        return !tex || tex->is_decoded();
    });
    if (w.empty() || g_deferred) return;
    decode_ahead_workers().push(w);
}

void Textures::wait_for_decode_ahead() { decode_ahead_workers().wait_idle(); }

std::vector<std::shared_ptr<Texture>> Textures::live_textures() {
    std::vector<std::shared_ptr<Texture>> out;
    for (auto& [k, w] : cache())
        if (auto t = w.lock()) out.push_back(std::move(t));
    return out;
}

size_t Textures::cached_count() {
    size_t n = 0;
    for (auto& [k, w] : cache()) n += !w.expired();
    return n;
}

}  // namespace kel
