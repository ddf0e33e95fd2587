#pragma once
// tinyproxy on 127.0.0.1 with basic authentication (user "user", password "pass"), passing its
// requests on to another proxy on 127.0.0.1 when given one's port.

#include <QProcess>
#include <QTemporaryDir>

class Tinyproxy {
public:
  explicit Tinyproxy(quint16 upstreamPort = 0);
  ~Tinyproxy();

  quint16 Port() const { return m_port; }

private:
  QTemporaryDir m_dir;
  QProcess m_process;
  quint16 m_port = 0;
};
