#include "udpvideocontroller.h"

#include "gstreamerruntime.h"
#include "testpipeline.h"

#include <QByteArray>
#include <QDebug>
#include <QHostAddress>
#include <QHostInfo>

UdpVideoController::UdpVideoController(QObject *parent)
    : QObject(parent)
    , m_pipeline(std::make_unique<PipelineHolder>())
    , m_hostLookup([](const QString &name, QObject *context, std::function<void(const QHostInfo &)> answer) {
        QHostInfo::lookupHost(name, context, std::move(answer));
    })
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

    QHostAddress numeric;
    if (numeric.setAddress(host)) {
        playAt(address, numeric, *portNumber);
        return;
    }
    // A name is looked up here rather than by udpsink, which would block this thread to
    // do it and, when it fails, send nothing and report nothing.
    setResolving(true);
    const quint64 lookup = ++m_lookup;
    m_hostLookup(host, this, [this, lookup, address, port = *portNumber](const QHostInfo &info) {
        if (lookup == m_lookup && m_resolving)
            resolved(address, port, info);
    });
}

void UdpVideoController::resolved(const QString &address, quint16 port, const QHostInfo &info)
{
    setResolving(false);
    const QHostAddress target = streamTarget(info.addresses());
    if (info.error() != QHostInfo::NoError || target.isNull()) {
        qWarning() << "Refused stream address:" << address << "does not resolve:"
                   << (info.error() != QHostInfo::NoError ? info.errorString() : QStringLiteral("no address"));
        return;
    }
    // The address found, so that the stream goes where the lookup said, and udpsink
    // does not look the name up again.
    playAt(address, target, port);
}

void UdpVideoController::playAt(const QString &address, const QHostAddress &target, quint16 port)
{
    // A canonically written address goes in as typed (peers rely on that); any other in
    // the form udpsink reads, which would otherwise add no receiver and send nothing.
    const QString host = sinkAddress(target);
    if (host.isEmpty()) {
        qWarning() << "Refused stream address:" << address << "no such network interface:" << target.scopeId();
        return;
    }
    play(host, port);
}

void UdpVideoController::play(const QString &host, quint16 port)
{
    const QByteArray description = testPipelineDescription(host, port).toUtf8();
    void *pipeline = gstParseLaunchFn.as<gst::ParseLaunchFunction>()(description.constData(), nullptr);
    if (!pipeline)
        return;
    m_pipeline->pipeline = pipeline;
    gstElementSetStateFn.as<gst::ElementSetStateFunction>()(pipeline, gst::StatePlaying);
    emit runningChanged();
}

void UdpVideoController::stop()
{
    // A lookup still under way is forgotten: its answer starts nothing.
    setResolving(false);
    if (!m_pipeline->pipeline || !hasGstreamer())
        return;
    releasePipeline();
    emit runningChanged();
}

void UdpVideoController::setHostLookup(HostLookup lookup)
{
    m_hostLookup = std::move(lookup);
}

void UdpVideoController::setResolving(bool resolving)
{
    if (m_resolving == resolving)
        return;
    m_resolving = resolving;
    emit resolvingChanged();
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
