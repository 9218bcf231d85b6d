// A small LPD print server on the loopback address, run on a thread of its own: it takes
// jobs as a print server does (the receive-job command, the control file and the data file,
// each answered with 0), or, by a script of behaviours one per job, refuses the data file,
// closes the connection once it has read the data file, or never answers. It keeps every job
// it was sent and tells which it accepted. Connections that send nothing are not jobs.
#ifndef TESTS_SUPPORT_LPD_SERVER_H
#define TESTS_SUPPORT_LPD_SERVER_H

#include <support/loopback_listener.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

class LpdServer {
public:
    enum class Behaviour { accept, refuse_queue, refuse_data_file, close_after_data_file, never_answer };

    struct Job {
        std::string queue;
        std::string control_command; // "\2SIZE cfA...\n"
        std::string control;         // the control file's text
        std::string data_command;    // "\3SIZE dfA...\n"
        std::string data;            // the data file's bytes
        bool accepted = false;       // answered 0 to the end of both files
    };

    explicit LpdServer(std::vector<Behaviour> script = {}) : script_(script.begin(), script.end()) {
        if (listener_.ok()) thread_ = std::thread([this] { serve(); });
    }
    ~LpdServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    LpdServer(const LpdServer&) = delete;
    LpdServer& operator=(const LpdServer&) = delete;

    bool ok() const { return listener_.ok(); }
    // lpd://127.0.0.1:PORT/QUEUE
    std::string uri(const std::string& queue) const {
        return "lpd://127.0.0.1:" + std::to_string(listener_.port()) + "/" + queue;
    }

    // The jobs sent so far, in order.
    std::vector<Job> jobs() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return jobs_;
    }
    // The data of the accepted jobs, one after the other.
    std::string printed() const {
        std::string all;
        for (const Job& job : jobs()) {
            if (job.accepted) all += job.data;
        }
        return all;
    }
    // Waits until `count` jobs have come (accepted or not); false when they did not in time.
    bool wait_for_jobs(std::size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) const {
        const auto give_up = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < give_up) {
            if (jobs().size() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    static constexpr std::chrono::milliseconds kSlice{50};
    static constexpr std::chrono::milliseconds kRead{5000};

    void serve() {
        while (!stop_) {
            if (!listener_.accept(kSlice)) continue;
            take_job();
            listener_.close();
        }
    }

    Behaviour next_behaviour() {
        if (script_.empty()) return Behaviour::accept;
        const Behaviour b = script_.front();
        script_.pop_front();
        return b;
    }

    // One line up to its '\n' (kept), or less when the connection ended.
    std::string read_line() {
        std::string line;
        while (line.empty() || line.back() != '\n') {
            const std::string byte = listener_.read_up_to(1, kRead);
            if (byte.empty()) break;
            line += byte;
        }
        return line;
    }

    void answer(char byte) { listener_.write(std::string(1, byte)); }

    void keep(const Job& job) {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(job);
    }

    void take_job() {
        Job job;
        const std::string command = read_line();
        if (command.empty()) return; // a look at whether the server is there
        const Behaviour behaviour = next_behaviour();
        job.queue = command.size() >= 2 ? command.substr(1, command.size() - 2) : "";
        if (behaviour == Behaviour::never_answer) {
            keep(job);
            listener_.read(std::chrono::milliseconds(0), std::chrono::milliseconds(3000)); // until the client gives up
            return;
        }
        if (command[0] != '\2' || behaviour == Behaviour::refuse_queue) {
            keep(job);
            answer('\1');
            return;
        }
        answer('\0');
        bool control_done = false;
        bool data_done = false;
        while (!(control_done && data_done)) {
            const std::string sub = read_line();
            if (sub.size() < 2 || (sub[0] != '\2' && sub[0] != '\3')) break;
            const bool data = sub[0] == '\3';
            if (data && behaviour == Behaviour::refuse_data_file) {
                (data ? job.data_command : job.control_command) = sub;
                answer('\1');
                break;
            }
            answer('\0');
            const std::size_t size = std::stoul(sub.substr(1));
            std::string file = listener_.read_up_to(size + 1, kRead);
            if (file.size() != size + 1 || file.back() != '\0') break;
            file.pop_back();
            if (data) {
                job.data_command = sub;
                job.data = file;
                data_done = true;
                if (behaviour == Behaviour::close_after_data_file) break;
            } else {
                job.control_command = sub;
                job.control = file;
                control_done = true;
            }
            answer('\0');
        }
        job.accepted = control_done && data_done && behaviour == Behaviour::accept;
        keep(job);
    }

    LoopbackListener listener_;
    std::deque<Behaviour> script_;
    mutable std::mutex mutex_;
    std::vector<Job> jobs_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace support

#endif
