// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/instance_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace quillet {
namespace {

constexpr int kWaitMs = 2000;
// One path and its line end; anything longer is not a path we can open.
constexpr qint64 kMaxMessageBytes = 4097;

}  // namespace

std::string InstanceSocketPath(const std::string& lockPath) {
  if (lockPath.empty()) return {};
  return lockPath + ".socket";
}

InstanceChannel::InstanceChannel(const std::string& socketPath, FileHandler onFile,
                                 QObject* parent)
    : QObject(parent), onFile_(std::move(onFile)) {
  if (socketPath.empty()) return;
  const QString name = QString::fromStdString(socketPath);
  QLocalServer::removeServer(name);
  server_ = new QLocalServer(this);
  // Only the user may connect; the folder it lives in is private as well.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) {
    delete server_;
    server_ = nullptr;
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::OnConnection);
}

InstanceChannel::~InstanceChannel() {
  if (server_ != nullptr) server_->close();  // removes the socket file
}

bool InstanceChannel::IsListening() const { return server_ != nullptr && server_->isListening(); }

void InstanceChannel::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    QPointer<QLocalSocket> peer(socket);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, peer] {
      if (peer == nullptr || !peer->canReadLine()) {
        // A sender that never ends its line cannot make us hold an unbounded buffer.
        if (peer != nullptr && peer->bytesAvailable() > kMaxMessageBytes) peer->abort();
        return;
      }
      const QByteArray line = peer->readLine(kMaxMessageBytes).trimmed();
      peer->disconnectFromServer();
      const std::string path = QString::fromUtf8(line).toStdString();
      // Only an absolute file path; nothing in it is read as an option or an address.
      if (!path.empty() && path.front() == '/' && onFile_) onFile_(path);
    });
  }
}

bool HandFileToRunningCopy(const std::string& socketPath, const std::string& path) {
  if (socketPath.empty() || path.empty()) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socketPath));
  if (!socket.waitForConnected(kWaitMs)) return false;
  socket.write(QString::fromStdString(path).toUtf8() + '\n');
  if (!socket.waitForBytesWritten(kWaitMs)) return false;
  // The running copy closes its side once it has the line.
  socket.waitForDisconnected(kWaitMs);
  return true;
}

}  // namespace quillet
