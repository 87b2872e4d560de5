/*
 * Runs a small HTTP server on localhost for tests, serving files from one folder for GET requests
 * and recording POST requests. It listens on a port the system chooses. For each accepted socket
 * it collects bytes in a per-socket buffer until the header block and the body declared by
 * Content-Length have both arrived. It then sends one reply and disconnects. POST bodies and paths
 * go into the public lists in arrival order. Any other method reads a file below the folder.
 * Sockets delete themselves once disconnected.
 */
#pragma once

// A tiny HTTP server for the browser tests: serves the files of one folder on
// GET and records the body of every POST. A POST to a path ending in
// "/nocontent" is answered "204 No Content", which leaves the sending page
// in its window.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

class TestHttpServer : public QObject
{
public:
    explicit TestHttpServer(const QString &folder) : m_folder(folder)
    {
        // Port 0 asks the system for a free port, which port() reads back after listening.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can cover several waiting sockets, so the loop drains them
            // all.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // readyRead can fire several times for one request; serve keeps the partial bytes
                // in m_buffers between calls.
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port()).arg(path); }

    QList<QByteArray> posts;     // bodies of the POST requests, in order
    QList<QByteArray> postPaths; // their paths

private:
    void serve(QTcpSocket *socket)
    {
        // operator[] creates an empty buffer on a socket's first read, so the reference always
        // points at a live entry.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = buffer.left(headerEnd);
        qsizetype length = 0;
        // The header name is matched in any case, and 15 is the length of "content-length:". When
        // the header appears more than once, the last one wins. When it is absent, the length
        // stays 0.
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // For example, with headerEnd 100 and length 10, the reply waits until the buffer holds
        // 114 bytes: the blank line's 4 bytes plus the body.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        const QByteArray body = buffer.mid(headerEnd + 4, length);
        // The buffer is dropped before replying, so any bytes after the body are discarded along
        // with it.
        m_buffers.remove(socket);
        // A request line such as "POST /x/nocontent?a=1 HTTP/1.1" gives method "POST" and, once
        // the query is cut off below, path "/x/nocontent".
        const QList<QByteArray> request = head.left(head.indexOf('\r')).split(' ');
        const QByteArray method = request.value(0);
        const QString path = QString::fromUtf8(request.value(1)).section('?', 0, 0);

        QByteArray status = "200 OK";
        QByteArray type = "text/html";
        QByteArray content;
        if (method == "POST") {
            posts.append(body);
            postPaths.append(path.toUtf8());
            if (path.endsWith(QLatin1String("/nocontent")))
                status = "204 No Content";
            else
                content = "<html><body>Thank you</body></html>";
        } else {
            // cleanPath collapses the path, and mid(1) drops the leading slash so the result can
            // be joined to m_folder.
            const QString relative = QDir::cleanPath(path).mid(1);
            QFile file(m_folder + QLatin1Char('/') + relative);
            // Any ".." left after cleaning is answered 404 without reading the file.
            if (relative.contains(QLatin1String("..")) || !file.open(QIODevice::ReadOnly)) {
                status = "404 Not Found";
                content = "missing";
            } else {
                content = file.readAll();
                if (relative.endsWith(QLatin1String(".gif")))
                    type = "image/gif";
            }
        }
        // Content-Length always equals the content sent, so a 204 reply carries a length of 0.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                      + QByteArray::number(content.size()) + "\r\nConnection: close\r\n\r\n" + content);
        socket->disconnectFromHost();
    }

    QString m_folder;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
