// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/instance_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <memory>

namespace quillet {
namespace {

constexpr int kWaitMs = 2000;
// One path and its line end; anything longer is not a path we can open.
constexpr qint64 kMaxMessageBytes = 4097;
// More files than a queue is for: the sender is not a second start of ours.
constexpr std::size_t kMaxFiles = 1000;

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
    auto paths = std::make_shared<std::vector<std::string>>();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, peer, paths] {
      while (peer != nullptr && peer->canReadLine()) {
        const QByteArray line = peer->readLine(kMaxMessageBytes).trimmed();
        if (line.isEmpty()) {
          // The end of the list: the files arrive together, as one drop of them would.
          peer->disconnectFromServer();
          if (!paths->empty() && onFile_) onFile_(*paths);
          return;
        }
        const std::string path = QString::fromUtf8(line).toStdString();
        // Only an absolute file path; nothing in it is read as an option or an address.
        if (path.front() == '/') paths->push_back(path);
        if (paths->size() > kMaxFiles) {
          peer->abort();
          return;
        }
      }
      // A sender that never ends its line cannot make us hold an unbounded buffer.
      if (peer != nullptr && peer->bytesAvailable() > kMaxMessageBytes) peer->abort();
    });
  }
}

bool HandFilesToRunningCopy(const std::string& socketPath, const std::vector<std::string>& paths) {
  if (socketPath.empty() || paths.empty()) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socketPath));
  if (!socket.waitForConnected(kWaitMs)) return false;
  QByteArray message;
  for (const std::string& path : paths) message += QString::fromStdString(path).toUtf8() + '\n';
  socket.write(message + '\n');
  if (!socket.waitForBytesWritten(kWaitMs)) return false;
  // The running copy closes its side once it has the line.
  socket.waitForDisconnected(kWaitMs);
  return true;
}

}  // namespace quillet
