#pragma once

#include <QObject>
#include <QString>

#include <memory>

// Streams the H.264 RTP test picture over UDP through the GStreamer run time loaded at
// construction. Lives in the GUI thread; GStreamer runs the stream on its own threads,
// which the controller neither waits for nor hears from.
class UdpVideoController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running  READ isRunning  NOTIFY runningChanged)

public:
    explicit UdpVideoController(QObject *parent = nullptr);
    ~UdpVideoController() override;

    // Whether a pipeline is held and was asked to play; a refused target or a
    // description GStreamer could not parse leaves none.
    bool isRunning() const { return m_pipeline->pipeline != nullptr; }

    // Ends a stream already running, then streams to `address` and `port` (surrounding
    // blanks ignored). A text that is not a plain host or port number is refused with a
    // warning and nothing starts. `beginning` names the source; there is only one.
    Q_INVOKABLE void startPipeline(const QString &beginning, const QString &address, const QString &port);
    Q_INVOKABLE void stop();
    Q_INVOKABLE bool hasGstreamer() const;

signals:
    void runningChanged();

private:
    void releasePipeline();

    struct PipelineHolder
    {
        void *pipeline = nullptr; // GstElement from gst_parse_launch
    };

    std::unique_ptr<PipelineHolder> m_pipeline;
};
