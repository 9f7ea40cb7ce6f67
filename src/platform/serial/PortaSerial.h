#pragma once
// A serial port as the bar-code reader uses it: its line settings, open and close, the "connected"
// state and the bytes that arrive. The system's port is QtSerialPort's (criaPortaSerial); tests
// install a port of their own with instalaFabricaPortaSerial.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kavro::serial {

enum class BitsParada { Um, UmEMeio, Dois };
enum class Paridade { Nenhuma, Par, Impar, Marca, Espaco };
enum class ControleFluxo { Nenhum, Hardware, Software };

struct ConfiguracaoPortaSerial {
    QString porta = QStringLiteral("COM2");
    int velocidade = 9600;
    int bitsDados = 8;
    BitsParada parada = BitsParada::Um;
    Paridade paridade = Paridade::Nenhuma;
    ControleFluxo fluxo = ControleFluxo::Hardware;   // output by CTS, RTS by handshake
    bool operator==(const ConfiguracaoPortaSerial&) const = default;
};

// The device of a port name: "COMn" (the Windows stations' name) is the n-th serial line, ttyS(n-1);
// a path or any other name stays as written.
QString dispositivoPortaSerial(const QString& porta);

class PortaSerial : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ConfiguracaoPortaSerial configuracao;

    // Opens with the configuration; a port missing, busy or refusing a setting raises kavro::Error.
    virtual void abre() = 0;
    virtual void fecha() = 0;
    virtual bool aberta() const = 0;

signals:
    void dadosRecebidos(const QByteArray& dados);
    void conexaoMudou(bool aberta);
};

using FabricaPortaSerial = std::function<std::unique_ptr<PortaSerial>(QObject* dono)>;
std::unique_ptr<PortaSerial> criaPortaSerial(QObject* dono = nullptr);
// An empty factory puts QtSerialPort's back.
void instalaFabricaPortaSerial(FabricaPortaSerial fabrica);

// Splits what a port receives into packets ended by a stop string (the stop string left out); the
// start string, when set, drops what comes before it.
class SeparadorPacotes {
public:
    QByteArray inicio;
    QByteArray fim = QByteArrayLiteral("\r\n");
    // The complete packets in what has arrived so far; the rest waits for the next bytes.
    QList<QByteArray> recebe(const QByteArray& dados);
    void limpa() { pendente_.clear(); }

private:
    QByteArray pendente_;
};

} // namespace kavro::serial
