#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QHostAddress;
class QHostInfo;

// Streams the H.264 RTP test picture over UDP through the GStreamer run time loaded at
// construction. Lives in the GUI thread; GStreamer runs the stream on its own threads,
// which the controller neither waits for nor hears from.
class UdpVideoController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running    READ isRunning    NOTIFY runningChanged)
    Q_PROPERTY(bool resolving  READ isResolving  NOTIFY resolvingChanged)

public:
    explicit UdpVideoController(QObject *parent = nullptr);
    ~UdpVideoController() override;

    // Whether a pipeline is held and was asked to play; a refused target or a
    // description GStreamer could not parse leaves none.
    bool isRunning() const { return m_pipeline->pipeline != nullptr; }

    // Whether a host name given to startPipeline is being looked up; the stream starts
    // when the answer comes, unless stop or another start came first.
    bool isResolving() const { return m_resolving; }

    // Ends a stream already running (or a lookup), then streams to `address` and `port`
    // (surrounding blanks ignored). A text that is not a plain host or port number (1 to
    // 65535) is refused with a warning and nothing starts. An IP address streams at once,
    // unless its scope names no network interface here; a host name is looked up first,
    // and one that does not resolve is refused the same way. `beginning` names the
    // source; there is only one.
    Q_INVOKABLE void startPipeline(const QString &beginning, const QString &address, const QString &port);
    Q_INVOKABLE void stop();
    Q_INVOKABLE bool hasGstreamer() const;

    // Looks `name` up and calls `answer` later from the event loop, never once `context`
    // is gone. QHostInfo::lookupHost unless replaced; tests decide with it what a lookup
    // answers and when.
    using HostLookup = std::function<void(const QString &name, QObject *context,
                                          std::function<void(const QHostInfo &)> answer)>;
    void setHostLookup(HostLookup lookup);

signals:
    void runningChanged();
    void resolvingChanged();

private:
    void playAt(const QString &address, const QHostAddress &target, quint16 port);
    void play(const QString &host, quint16 port);
    void resolved(const QString &address, quint16 port, const QHostInfo &info);
    void setResolving(bool resolving);
    void releasePipeline();

    struct PipelineHolder
    {
        void *pipeline = nullptr; // GstElement from gst_parse_launch
    };

    std::unique_ptr<PipelineHolder> m_pipeline;
    HostLookup m_hostLookup;
    bool m_resolving = false;
    quint64 m_lookup = 0; // counts lookups started, so that a stale answer is known
};
