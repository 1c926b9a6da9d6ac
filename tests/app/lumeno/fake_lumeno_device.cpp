// A Lumeno device for the namespace tests: answers the discovery probe on UDP 8031 and serves
// the device's HTTP endpoints on port 80 of its address, each as its scenario flags say, and
// logs what it received, one line per request, to the log file.
//
//   fake_lumeno_device --address 127.0.0.2 --log FILE [--name N] [--show S] [--probe MODE]
//       [--reply-from ADDRESS] [--late-ms N] [--no-http] [--upload-status N]
//       [--prepare-status N] [--download-file FILE] [--download-mode MODE] [--download-status N]
//       [--silent]
//       [--prepare-delay-ms N] [--prepare-mode trickle]
//
// download MODE: file (default: the file as the body), endless (no length, never ends), trickle
// (a byte every 20 ms of a declared MiB), short (150 bytes of the file's declared length).
// --prepare-mode trickle: the prepare's answer a byte every 20 ms of a declared 4 KiB.
// probe MODE: valid (default), none, malformed, trailing-newline, wrong-key, twice, late,
// other-address (answers from --reply-from).

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::map<std::string, std::string> g_options;
std::mutex g_logMutex;
std::ofstream g_log;

std::string option(const std::string &name, const std::string &fallback = "")
{
    const auto found = g_options.find(name);
    return found == g_options.end() ? fallback : found->second;
}

bool flag(const std::string &name)
{
    return g_options.contains(name);
}

void logLine(const std::string &line)
{
    std::lock_guard lock(g_logMutex);
    g_log << line << std::endl;
}

std::string record(const std::string &showName, const std::string &key)
{
    return "{\"validationKey\":\"" + key + "\",\"ipAddress\":\"10.9.9.9\",\"port\":80," +
           "\"connectivityState\":\"full\",\"deviceName\":\"" + option("--name", "Fake") +
           "\",\"showName\":\"" + showName + "\",\"softwareVersion\":\"2.1.0\"," +
           "\"deviceId\":\"device-" + option("--address") + "\",\"hostName\":\"claimed.local\"}";
}

int udpSocket(const std::string &address, int port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        std::perror("bind udp");
        std::exit(2);
    }
    return fd;
}

void answerProbes(int fd)
{
    const std::string key = "lumeno-tavrel-4";
    const std::string mode = option("--probe", "valid");
    const int replyFd =
        mode == "other-address" ? udpSocket(option("--reply-from", "127.0.0.99"), 0) : fd;
    while (true) {
        char buffer[2048];
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const ssize_t size =
            recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&peer), &length);
        if (size < 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        logLine("PROBE " + std::string(text) + " " + std::string(buffer, size));
        const std::string reportLine = "REPLIED " + mode;
        const auto send = [&](const std::string &payload) {
            sendto(replyFd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr *>(&peer),
                   length);
        };
        const std::string show = option("--show", "Into the Woods");
        if (mode == "none") {
            logLine(reportLine);
            continue;
        }
        if (mode == "malformed")
            send("{\"validationKey\":\"" + key + "\", not json}");
        else if (mode == "trailing-newline")
            send(record(show, key) + "\n");
        else if (mode == "wrong-key")
            send(record(show, "lumeno-tavrel-0"));
        else if (mode == "twice") {
            send(record("First Reply", key));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            send(record(show, key));
        } else if (mode == "late") {
            std::thread([send, show, key] {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::stoi(option("--late-ms", "1500"))));
                send(record(show, key));
            }).detach();
        } else
            send(record(show, key));
        logLine(reportLine);
    }
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// 200 with 4096 declared bytes, one byte every 20 ms: never silent, done after a minute and more.
void trickle(httplib::Response &response)
{
    response.set_content_provider(4096, "text/plain",
                                  [](std::size_t, std::size_t, httplib::DataSink &sink) {
                                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                      return sink.write("r", 1);
                                  });
}

void serveHttp()
{
    httplib::Server server;
    server.set_payload_max_length(std::size_t(1) << 31);
    const bool silent = flag("--silent");
    const auto stall = [silent] {
        if (silent)
            std::this_thread::sleep_for(std::chrono::seconds(20));
    };
    server.Put("/upload", [&](const httplib::Request &request, httplib::Response &response) {
        std::ostringstream line;
        line << "PUT /upload content-type=" << request.get_header_value("Content-Type")
             << " content-length=" << request.get_header_value("Content-Length")
             << " parts=" << request.files.size();
        for (const auto &[name, part] : request.files)
            line << " name=" << name << " filename=" << part.filename
                 << " type=" << part.content_type << " size=" << part.content.size();
        logLine(line.str());
        if (const std::string out = option("--save-upload"); !out.empty()) {
            std::ofstream file(out, std::ios::binary);
            for (const auto &[name, part] : request.files)
                file << part.content;
        }
        stall();
        response.status = std::stoi(option("--upload-status", "200"));
        if (option("--upload-mode") == "trickle") {
            trickle(response);
            return;
        }
        response.set_content("stored", "text/plain");
    });
    server.Get("/prepareShowfileDownload",
               [&](const httplib::Request &, httplib::Response &response) {
                   logLine("GET /prepareShowfileDownload");
                   stall();
                   std::this_thread::sleep_for(
                       std::chrono::milliseconds(std::stoi(option("--prepare-delay-ms", "0"))));
                   response.status = std::stoi(option("--prepare-status", "200"));
                   if (option("--prepare-mode") == "trickle") {
                       trickle(response);
                       return;
                   }
                   response.set_content("ready", "text/plain");
               });
    server.Get("/showfileDownload", [&](const httplib::Request &, httplib::Response &response) {
        logLine("GET /showfileDownload");
        stall();
        response.status = std::stoi(option("--download-status", "200"));
        const std::string mode = option("--download-mode", "file");
        if (mode == "endless") {
            // 200 without a length, data as fast as the client takes it, for ever.
            response.set_chunked_content_provider(
                "application/zip", [](std::size_t, httplib::DataSink &sink) {
                    static const std::string piece(64 * 1024, 'z');
                    return sink.write(piece.data(), piece.size());
                });
        } else if (mode == "trickle") {
            // A byte now and then of a large declared body.
            response.set_content_provider(std::size_t(1) << 20, "application/zip",
                                          [](std::size_t, std::size_t, httplib::DataSink &sink) {
                                              std::this_thread::sleep_for(
                                                  std::chrono::milliseconds(20));
                                              return sink.write("z", 1);
                                          });
        } else if (mode == "short") {
            // The first 150 bytes of the file, then the connection ends.
            const std::string whole = readFile(option("--download-file"));
            response.set_content_provider(
                whole.size(), "application/zip",
                [whole](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                    if (offset >= 150)
                        return false;
                    return sink.write(whole.data(), std::min<std::size_t>(150, whole.size()));
                });
        } else {
            response.set_content(readFile(option("--download-file")), "application/zip");
        }
    });
    if (!server.bind_to_port(option("--address"), 80)) {
        std::perror("bind http");
        std::exit(2);
    }
    logLine("READY");
    server.listen_after_bind();
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
            g_options[name] = argv[++i];
        else
            g_options[name] = "";
    }
    g_log.open(option("--log"), std::ios::app);
    std::thread probes(answerProbes, udpSocket(option("--address"), 8031));
    if (flag("--no-http")) {
        logLine("READY");
        probes.join();
    } else {
        serveHttp();
    }
    return 0;
}
