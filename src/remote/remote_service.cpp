/*
 * Serves the remote page over Qt's HTTP server and keeps its live WebSocket connections. Every
 * HTTP request goes through HttpFront to OnRequest, which checks the Host header and then the
 * session cookie against Pairing. It answers with a pairing form, a redirect that sets the cookie,
 * one of three page files or an error, always through Send and its fixed protective headers.
 * WebSocket upgrades are taken in OnWebSocket, which repeats those checks and adds an origin check
 * before a socket enters connections_. Each socket's text is rate-limited, parsed and applied in
 * OnText, and the resulting state reaches every socket through the single-shot publish timer.
 */
#include "remote/remote_service.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHttpServerResponder>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

#include <functional>
#include <utility>
#include <vector>

#include "base/log.h"

// The page's files are compiled into this static library; a static library's resources are
// registered by name.
static void RegisterPageResources() { Q_INIT_RESOURCE(remote_page); }

namespace rm::remote {

// Qt's HTTP server with every request handed to one function: the routes are few and each needs
// the pairing first, so one place decides.
class HttpFront final : public QAbstractHttpServer {
 public:
  using Handler = std::function<void(const QHttpServerRequest&, QHttpServerResponder&)>;
  // The handler is a lambda that captures the service, so the service must outlive this server; it
  // does, since it owns it through front_.
  explicit HttpFront(Handler handler) : handler_(std::move(handler)) {}

 protected:
  // Returning true tells Qt the request has been answered by the handler.
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    QHttpServerResponder responder = makeResponder(request, socket);
    handler_(request, responder);
    return true;
  }
  void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

 private:
  Handler handler_;
};

namespace {

using Status = QHttpServerResponder::StatusCode;

// A missing resource yields an empty body rather than an error, so the caller's status and type
// still go out.
QByteArray Resource(const char* name) {
  QFile file(QStringLiteral(":/remote/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names are compared without case; the first match wins, and an absent header gives an empty
// array, which the upgrade check and HostAllowed treat as no match.
QByteArray Header(const QHttpServerRequest& request, const QByteArray& name) {
  for (const auto& [key, value] : request.headers()) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

// The session token from a Cookie header ("a=1; rm2260_session=...").
std::string SessionToken(const QByteArray& cookies) {
  // Each ';'-separated item is trimmed and must begin with kSessionCookie and '='; the first such
  // item wins, so for "a=1; " + kSessionCookie + "=abc" the token is "abc", and with no match it
  // is empty.
  for (const QByteArray& part : cookies.split(';')) {
    const QByteArray item = part.trimmed();
    const QByteArray prefix = QByteArray(kSessionCookie) + '=';
    if (item.startsWith(prefix)) return item.mid(prefix.size()).toStdString();
  }
  return {};
}

struct Reply {
  Status status = Status::Ok;
  QByteArray type;
  QByteArray body;
  std::vector<std::pair<QByteArray, QByteArray>> headers;
};

// Order is status line, Content-Type, Content-Length, fixed headers, the reply's own headers, then
// the body; host goes into connect-src, so the page's script may open a socket only to the address
// it came from.
void Send(QHttpServerResponder& responder, const Reply& reply, const QByteArray& host) {
  responder.writeStatusLine(reply.status);
  responder.writeHeader("Content-Type", reply.type.isEmpty() ? QByteArray("text/plain; charset=utf-8") : reply.type);
  responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
  // Nothing is cached, framed, sniffed or fetched from elsewhere; the socket goes to this host only.
  responder.writeHeader("Cache-Control", "no-store");
  responder.writeHeader("X-Content-Type-Options", "nosniff");
  responder.writeHeader("X-Frame-Options", "DENY");
  responder.writeHeader("Referrer-Policy", "no-referrer");
  responder.writeHeader("Content-Security-Policy",
                        "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                        "connect-src ws://" +
                            host + "; form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
  for (const auto& [key, value] : reply.headers) responder.writeHeader(key, value);
  responder.writeBody(reply.body);
}

// An empty message removes the {{message}} placeholder, so one page serves the first visit and
// each refusal; the message is HTML-escaped before it goes in.
Reply PairForm(Status status, const char* message) {
  QByteArray page = Resource("pair.html");
  page.replace("{{message}}", QString::fromUtf8(message).toHtmlEscaped().toUtf8());
  return {status, "text/html; charset=utf-8", page, {}};
}

}  // namespace

RemoteService::RemoteService(RemoteTarget& target, const Clock& clock, QObject* parent)
    : QObject(parent), target_(target), clock_(clock), pairing_(clock) {
  RegisterPageResources();
  // Publish starts the timer only when it is idle, so every change within kPublishDelayMs of the
  // first goes out in one SendState.
  publish_timer_.setSingleShot(true);
  publish_timer_.setInterval(kPublishDelayMs);
  connect(&publish_timer_, &QTimer::timeout, this, &RemoteService::SendState);
}

RemoteService::~RemoteService() { Stop(); }

bool RemoteService::Start(const QHostAddress& on, quint16 port) {
  Stop();
  front_ = std::make_unique<HttpFront>(
      [this](const QHttpServerRequest& request, QHttpServerResponder& responder) { OnRequest(request, responder); });
  connect(front_.get(), &QAbstractHttpServer::newWebSocketConnection, this, &RemoteService::OnWebSocket);
  // listen returns the port actually bound, which differs from the argument when 0 asked for a
  // free one, and 0 on failure.
  port_ = front_->listen(on, port);
  if (port_ == 0) {
    error_ = QStringLiteral("%1:%2 cannot be used").arg(on.toString()).arg(port);
    front_.reset();
    rm::logf("remote control: %s\n", error_.toUtf8().constData());
    return false;
  }
  error_.clear();
  address_ = on;
  NewCode();
  rm::logf("remote control: serving on %s\n", address().toUtf8().constData());
  return true;
}

void RemoteService::Stop() {
  publish_timer_.stop();
  while (!connections_.empty()) Close(connections_.begin()->first, "server stopped");
  if (front_) rm::logf("remote control: stopped\n");
  front_.reset();
  port_ = 0;
}

QString RemoteService::address() const {
  if (!running()) return {};
  return QStringLiteral("http://%1:%2/").arg(address_.toString()).arg(port_);
}

QString RemoteService::pairing_address() const {
  const QString c = code();
  return running() && !c.isEmpty() ? address() + QStringLiteral("?code=") + c : QString();
}

QString RemoteService::code() const {
  const std::optional<std::string> c = pairing_.Code();
  return c ? QString::fromStdString(*c) : QString();
}

QString RemoteService::NewCode() {
  // The code is not logged: anyone reading the log could pair with it.
  const QString c = QString::fromStdString(pairing_.NewCode());
  Q_EMIT pairing_changed();
  return c;
}

void RemoteService::RevokeAll() {
  pairing_.RevokeAll();
  while (!connections_.empty()) Close(connections_.begin()->first, "pairing revoked");
  rm::logf("remote control: pairings revoked\n");
  Q_EMIT pairing_changed();
}

bool RemoteService::HostAllowed(const QByteArray& host) const {
  // A name that only resolves to this address (DNS rebinding) does not reach the page.
  const QByteArray port = ':' + QByteArray::number(port_);
  if (host == address_.toString().toLatin1() + port) return true;
  // On a loopback address "localhost:8260" passes as well; on any other address it does not.
  return address_.isLoopback() && host == "localhost" + port;
}

void RemoteService::OnRequest(const QHttpServerRequest& request, QHttpServerResponder& responder) {
  // Qt hands a WebSocket upgrade here first and then to the socket server: it is answered there
  // (OnWebSocket), after its own checks.
  if (Header(request, "upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return;
  // The host is checked before the cookie is read, so a request under another name gets 421
  // whether or not it is paired.
  const QByteArray host = Header(request, "host");
  if (!HostAllowed(host)) {
    Send(responder, {Status::MisdirectedRequest, {}, "unknown host\n", {}}, host);
    return;
  }
  const QString path = request.url().path();
  // Decided once for every branch below; a request carrying a code is handled as a pairing attempt
  // even when already paired.
  const bool paired = pairing_.Accepts(SessionToken(Header(request, "cookie")));
  // Only paired senders learn that the method is refused; an unpaired one gets the same 401 form
  // as any unpaired request.
  if (request.method() != QHttpServerRequest::Method::Get) {
    Send(responder, paired ? Reply{Status::MethodNotAllowed, {}, "GET only\n", {}} : PairForm(Status::Unauthorized, ""),
         host);
    return;
  }
  const QUrlQuery query = request.query();
  if (path == QLatin1String("/") && query.hasQueryItem(QStringLiteral("code"))) {
    const PairResult r = pairing_.Pair(query.queryItemValue(QStringLiteral("code")).toStdString());
    // The token from Pairing becomes the cookie: HttpOnly keeps it from page scripts, and
    // SameSite=Strict keeps requests started by other sites from carrying it.
    if (r.outcome == PairOutcome::kPaired) {
      rm::logf("remote control: a device paired from %s\n", request.remoteAddress().toString().toUtf8().constData());
      Q_EMIT pairing_changed();
      // The page is fetched again without the code, so the address bar and history do not keep it.
      Send(responder,
           {Status::SeeOther,
            {},
            {},
            {{"Location", "/"},
             {"Set-Cookie", QByteArray(kSessionCookie) + '=' + QByteArray::fromStdString(r.token) +
                                "; Path=/; HttpOnly; SameSite=Strict"}}},
           host);
      return;
    }
    rm::logf("remote control: pairing refused from %s: %s\n", request.remoteAddress().toString().toUtf8().constData(),
             PairOutcomeText(r.outcome));
    Reply reply = PairForm(r.outcome == PairOutcome::kSlowDown ? Status::TooManyRequests : Status::Unauthorized,
                           PairOutcomeText(r.outcome));
    if (r.retry_after_ms > 0)
      reply.headers.push_back({"Retry-After", QByteArray::number((r.retry_after_ms + 999) / 1000)});
    Send(responder, reply, host);
    return;
  }
  if (!paired) {
    Send(responder, PairForm(Status::Unauthorized, ""), host);
    return;
  }
  struct File {
    const char* path;
    const char* resource;
    const char* type;
  };
  // Only these three paths are served; any other GET path gets 404, and no name from the request
  // reaches Resource.
  static constexpr File kFiles[] = {
      {"/", "page.html", "text/html; charset=utf-8"},
      {"/page.css", "page.css", "text/css; charset=utf-8"},
      {"/page.js", "page.js", "text/javascript; charset=utf-8"},
  };
  for (const File& f : kFiles) {
    if (path == QLatin1String(f.path)) {
      Send(responder, {Status::Ok, f.type, Resource(f.resource), {}}, host);
      return;
    }
  }
  Send(responder, {Status::NotFound, {}, "not found\n", {}}, host);
}

void RemoteService::OnWebSocket() {
  // Takes every pending socket in one signal; each must pass the Host check, the same-origin check
  // of its Origin against that host, the session cookie and the "/ws" path, or it is closed with a
  // policy-violation code.
  while (front_ && front_->hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> socket = front_->nextPendingWebSocketConnection();
    const QNetworkRequest request = socket->request();
    const QByteArray host = request.rawHeader("Host");
    const std::string token = SessionToken(request.rawHeader("Cookie"));
    if (!HostAllowed(host) || !SameOrigin(socket->origin().toStdString(), host.toStdString()) ||
        !pairing_.Accepts(token) || request.url().path() != QLatin1String("/ws")) {
      rm::logf("remote control: socket refused (not paired or another origin)\n");
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not paired"));
      // Released from the unique_ptr and handed to deleteLater, so the event loop destroys it
      // after this loop returns.
      socket.release()->deleteLater();
      continue;
    }
    QWebSocket* ws = socket.release();
    ws->setParent(this);
    // Qt drops longer messages and frames outright; those up to that size are refused with a word.
    ws->setMaxAllowedIncomingMessageSize(4 * kMaxMessageBytes);
    ws->setMaxAllowedIncomingFrameSize(4 * kMaxMessageBytes);
    connections_[ws] = Connection{token, clock_.now_ms(), 0};
    connect(ws, &QWebSocket::textMessageReceived, this, [this, ws](const QString& text) { OnText(ws, text); });
    connect(ws, &QWebSocket::binaryMessageReceived, this,
            [this, ws](const QByteArray&) { SendError(ws, "binary messages are not taken"); });
    // Deleting only when the entry was still present keeps sockets already removed by Close from a
    // second deleteLater.
    connect(ws, &QWebSocket::disconnected, this, [this, ws] {
      if (connections_.erase(ws) > 0) ws->deleteLater();
    });
    ws->sendTextMessage(QString::fromStdString(StateJson(target_.State())));
  }
}

void RemoteService::OnText(QWebSocket* socket, const QString& text) {
  auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  Connection& c = it->second;
  const int64_t now = clock_.now_ms();
  // A fixed window: it restarts once 1000 ms have passed since it began, not on every message.
  if (now - c.window_start_ms >= 1000) {
    c.window_start_ms = now;
    c.messages = 0;
  }
  // With kMessagesPerSecond at 20, 25 messages within half a second let the first 20 through,
  // answer the 21st with the error and drop the other four.
  if (++c.messages > kMessagesPerSecond) {
    // One word per second is enough; the rest of a flood is dropped silently.
    if (c.messages == kMessagesPerSecond + 1) SendError(socket, "too many messages: at most 20 a second");
    return;
  }
  const QByteArray utf8 = text.toUtf8();
  const ParsedMessage parsed = ParseRemoteMessage(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
  if (!parsed.edit) {
    SendError(socket, parsed.error);
    return;
  }
  const std::string refused = target_.Apply(*parsed.edit);
  if (!refused.empty()) SendError(socket, refused);
  // Published after a refusal too, so each page again holds the target's current state.
  Publish();
}

void RemoteService::SendError(QWebSocket* socket, const std::string& message) {
  QJsonObject o{{QLatin1String("type"), QLatin1String("error")},
                {QLatin1String("message"), QString::fromStdString(message)}};
  socket->sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void RemoteService::Publish() {
  // With kPublishDelayMs at 30, calls at 0, 10 and 25 ms give a single SendState at 30 ms; with no
  // socket open nothing is scheduled.
  if (!connections_.empty() && !publish_timer_.isActive()) publish_timer_.start();
}

void RemoteService::SendState() {
  if (connections_.empty()) return;
  const QString state = QString::fromStdString(StateJson(target_.State()));
  for (const auto& [socket, connection] : connections_) socket->sendTextMessage(state);
}

void RemoteService::Close(QWebSocket* socket, const char* reason) {
  // The entry goes first and the socket's connections to this object are cut, so neither the
  // disconnected handler nor a late message reaches the removed entry; deletion waits for the
  // event loop.
  connections_.erase(socket);
  socket->disconnect(this);
  socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QLatin1String(reason));
  socket->deleteLater();
}

}  // namespace rm::remote
