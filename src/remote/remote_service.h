#pragma once
// The phone page's server: one page (HTML, CSS and JavaScript from the program's resources) over
// HTTP and a WebSocket for live values, on one address chosen by the user (127.0.0.1 unless a
// network interface was chosen explicitly). Nothing is served before pairing: a request without a
// valid session cookie gets 401 and a form for the code, and carries no value of the amplifier.
// Socket messages are capped in size and rate, parsed into typed edits (remote_message.h) and
// handed to the target on the thread that owns this object, which must be the model's.
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/clock.h"
#include "remote/pairing.h"
#include "remote/remote_state.h"

class QHttpServerRequest;
class QHttpServerResponder;
class QWebSocket;

namespace rm::remote {

class HttpFront;

inline constexpr char kSessionCookie[] = "rm2260_session";

class RemoteService final : public QObject {
  Q_OBJECT

 public:
  // Messages a connection may send in one second; the page sends at most five per slider.
  static constexpr int kMessagesPerSecond = 20;
  // Changes that come close together reach the pages as one state.
  static constexpr int kPublishDelayMs = 30;

  RemoteService(RemoteTarget& target, const Clock& clock, QObject* parent = nullptr);
  ~RemoteService() override;

  // Serves on address:port (port 0: a free one) with a fresh code. False, with error(), when the
  // address cannot be taken. A running service is stopped first.
  bool Start(const QHostAddress& address, quint16 port);
  // Closes every page and the port; paired devices stay paired until revoked or the program ends.
  void Stop();
  bool running() const { return front_ != nullptr; }
  quint16 port() const { return port_; }
  QString error() const { return error_; }
  // "http://127.0.0.1:8260/"; empty while stopped.
  QString address() const;
  // The address with the code, as the QR code carries it; empty while no code is valid.
  QString pairing_address() const;
  QString code() const;
  int64_t code_left_ms() const { return pairing_.CodeLeftMs(); }
  QString NewCode();
  // Every paired device loses its token and its open page.
  void RevokeAll();
  int paired_count() const { return pairing_.PairedCount(); }
  int connection_count() const { return static_cast<int>(connections_.size()); }

  // The program's values changed: every open page receives the new state.
  void Publish();

 Q_SIGNALS:
  // A device paired or the pairings were revoked.
  void pairing_changed();

 private:
  struct Connection {
    std::string token;
    int64_t window_start_ms = 0;
    int messages = 0;
  };

  void OnRequest(const QHttpServerRequest& request, QHttpServerResponder& responder);
  void OnWebSocket();
  void OnText(QWebSocket* socket, const QString& text);
  void SendError(QWebSocket* socket, const std::string& message);
  void SendState();
  bool HostAllowed(const QByteArray& host) const;
  void Close(QWebSocket* socket, const char* reason);

  RemoteTarget& target_;
  const Clock& clock_;
  Pairing pairing_;
  std::unique_ptr<HttpFront> front_;
  QHostAddress address_;
  quint16 port_ = 0;
  QString error_;
  std::map<QWebSocket*, Connection> connections_;
  QTimer publish_timer_;
};

}  // namespace rm::remote
