#include "udpvideocontroller.h"

#include "gstreamerruntime.h"
#include "testpipeline.h"

#include <QByteArray>
#include <QDebug>

UdpVideoController::UdpVideoController(QObject *parent)
    : QObject(parent)
    , m_pipeline(std::make_unique<PipelineHolder>())
{
    loadGstreamer();
    if (gstInitFn.isResolved())
        gstInitFn.as<gst::InitFunction>()(nullptr, nullptr);
}

UdpVideoController::~UdpVideoController()
{
    // GStreamer's threads would otherwise go on streaming for a controller that is gone.
    // Nothing is announced: QML may already be taking down what binds to it.
    if (m_pipeline->pipeline)
        releasePipeline();
}

void UdpVideoController::startPipeline(const QString &beginning, const QString &address,
                                       const QString &port)
{
    Q_UNUSED(beginning)
    stop();
    if (!hasGstreamer())
        return;

    const QString host = address.trimmed();
    if (!isStreamAddress(host)) {
        qWarning() << "Refused stream address:" << address;
        return;
    }
    const std::optional<quint16> portNumber = streamPort(port.trimmed());
    if (!portNumber) {
        qWarning() << "Refused stream port:" << port;
        return;
    }

    const QByteArray description = testPipelineDescription(host, *portNumber).toUtf8();
    void *pipeline = gstParseLaunchFn.as<gst::ParseLaunchFunction>()(description.constData(), nullptr);
    if (!pipeline)
        return;
    m_pipeline->pipeline = pipeline;
    gstElementSetStateFn.as<gst::ElementSetStateFunction>()(pipeline, gst::StatePlaying);
    emit runningChanged();
}

void UdpVideoController::stop()
{
    if (!m_pipeline->pipeline || !hasGstreamer())
        return;
    releasePipeline();
    emit runningChanged();
}

void UdpVideoController::releasePipeline()
{
    void *pipeline = m_pipeline->pipeline;
    gstElementSetStateFn.as<gst::ElementSetStateFunction>()(pipeline, gst::StateNull);
    gstObjectUnrefFn.as<gst::ObjectUnrefFunction>()(pipeline);
    m_pipeline->pipeline = nullptr;
}

bool UdpVideoController::hasGstreamer() const
{
    return gstInitFn.isResolved() && gstParseLaunchFn.isResolved()
        && gstElementSetStateFn.isResolved() && gstObjectUnrefFn.isResolved();
}
