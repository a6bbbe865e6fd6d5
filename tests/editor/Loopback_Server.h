/*
 * Serves canned HTTP replies to tests from a background thread. The constructor binds the first
 * free port in a fixed range and starts the thread. set() registers a reply for a request path
 * under the mutex. run() accepts one connection at a time, reads up to the end of the headers,
 * matches the GET path, and then either writes the reply or holds the connection open. requests()
 * counts accepted connections, stalled ones included, and base() holds a real port only when
 * isListening() is true.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>

// A small HTTP server on 127.0.0.1 for the update check: each path answers with a status and a body, or stalls
// (accepts and never answers). Unknown paths answer 404.
class Loopback_Server : private juce::Thread
{
public:
    struct Reply
    {
        int status = 200;
        juce::String body;
        bool stall = false;
    };

    Loopback_Server()
        : juce::Thread ("Loopback_Server")
    {
        // Tries ports 47100 to 47399 in order and stops at the first that binds; if none binds,
        // listening stays false and portNumber stays 0, yet the thread is still started below.
        for (int port = 47100; port < 47400 && !listening; ++port)
            if (socket.createListener (port, "127.0.0.1"))
            {
                listening = true;
                portNumber = port;
            }
        startThread();
    }

    ~Loopback_Server() override
    {
        // The exit flag is set before the socket closes, so when close() ends a pending wait for a
        // connection, run() sees the flag and leaves its loop; the thread then gets up to 4000 ms
        // to stop.
        signalThreadShouldExit();
        socket.close();
        stopThread (4000);
    }

    void set (const juce::String& path, Reply reply)
    {
        std::lock_guard<std::mutex> lock (mutex);
        // A second set for the same path replaces the first; run() copies the reply under this
        // same lock, so a change applies from the next request on.
        replies[path] = std::move (reply);
    }

    juce::String base() const { return "http://127.0.0.1:" + juce::String (portNumber); }
    int requests() const { return count.load(); }
    bool isListening() const { return listening; }

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            // Clients are served one after another, so a stalled reply blocks every later
            // connection until that client closes or the server ends.
            std::unique_ptr<juce::StreamingSocket> client (socket.waitForNextConnection());
            if (client == nullptr)
                continue;
            // Counted as soon as it is accepted, before anything is read, so stalled and empty
            // requests count too.
            ++count;
            char buffer[2048] = {};
            juce::String request;
            // Reads until the blank line that ends the headers; each wait allows 2000 ms, and a
            // timeout, an error or a closed peer leaves the request as read so far.
            while (!request.contains ("\r\n\r\n") && client->waitUntilReady (true, 2000) == 1)
            {
                const int n = client->read (buffer, (int) sizeof (buffer) - 1, false);
                if (n <= 0)
                    break;
                request += juce::String::fromUTF8 (buffer, n);
            }
            // "GET /latest HTTP/1.1" gives "/latest"; a request without "GET " gives an empty
            // path.
            const auto path
                = request.fromFirstOccurrenceOf ("GET ", false, false).upToFirstOccurrenceOf (" ", false, false);
            Reply reply { 404, "not found" };
            {
                std::lock_guard<std::mutex> lock (mutex);
                if (auto it = replies.find (path); it != replies.end())
                    reply = it->second;
            }
            // Polls every 50 ms; a socket that turns readable but reads nothing means the client
            // has closed.
            if (reply.stall)
            {
                // Hold the connection open without a byte until the client gives up or the server ends.
                while (!threadShouldExit() && client->waitUntilReady (true, 50) != -1)
                    if (client->waitUntilReady (true, 0) == 1 && client->read (buffer, 1, false) <= 0)
                        break;
                // Nothing is written; the client socket is released when the pointer leaves scope.
                continue;
            }
            // Content-Length is the UTF-8 byte count of the body, and the reason phrase is the
            // fixed word "X".
            const auto bytes = reply.body.toStdString();
            juce::String head;
            head << "HTTP/1.1 " << reply.status
                 << " X\r\nContent-Type: application/json\r\nContent-Length: " << (int) bytes.size()
                 << "\r\nConnection: close\r\n\r\n";
            const auto headBytes = head.toStdString();
            client->write (headBytes.data(), (int) headBytes.size());
            client->write (bytes.data(), (int) bytes.size());
        }
    }

    juce::StreamingSocket socket;
    bool listening = false;
    int portNumber = 0;
    // Atomic because the test thread reads it while run() increments it.
    std::atomic<int> count { 0 };
    std::mutex mutex;
    std::map<juce::String, Reply> replies;
};
