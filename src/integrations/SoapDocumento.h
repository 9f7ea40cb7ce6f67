#pragma once
// Document/literal SOAP messages on platform/soap: records whose elements are written in their
// declared order in the service's namespace (UTF-8), lists holding one element per entry named after
// the entry's record type, decimals kept as their digits, date-times in the XML Schema form, and
// replies read back by local name. The record types are constant tables of their binding.
//
// Two presence rules: TextosEListasQuandoAtribuidos writes a text or a list only when it was assigned
// (an empty text then goes empty), integers, flags and decimals always (0, false), and date-times only
// when assigned; QuandoAtribuidos writes every element only when it was assigned.
#include "platform/soap/ChamadaSoap.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <pugixml.hpp>
#include <span>
#include <vector>

namespace kavro::integrations {

enum class TipoElementoSoap { Texto, Inteiro, Longo, Curto, Byte, Flag, Decimal, DataHora, Lista, Registro };

struct TipoRegistroSoap;

struct ElementoSoap {
    const char* nome;
    TipoElementoSoap tipo;
    const TipoRegistroSoap* item = nullptr;   // the entries' type of a list, the type of a record
};

struct TipoRegistroSoap {
    const char* nome;
    std::span<const ElementoSoap> elementos;
    // The data contract whose namespace holds the record's elements, for a service that names one
    // ("Servico.Modelo": the contracts' root URI, "2004/07/" and this name); none writes them in the parent's.
    const char* contrato = nullptr;
};

enum class PresencaSoap { TextosEListasQuandoAtribuidos, QuandoAtribuidos };

// An exact decimal: its digits, with a point, never a double.
class DecimalSoap {
public:
    DecimalSoap() = default;
    // A number's shortest form of up to 15 significant digits (the digits a database decimal holds).
    static DecimalSoap deNumero(double valor);
    // "-12.340", "7": digits with an optional sign and point; anything else is refused (Error).
    static DecimalSoap deTexto(const QString& texto);
    const QString& texto() const { return texto_; }   // "0" when never given
    double valor() const;

private:
    QString texto_ = QStringLiteral("0");
};

// A number in its shortest decimal form of up to 15 significant digits, with a point, never an exponent.
QString decimalCurto(double valor);

class RegistroSoap {
public:
    struct Valor {
        bool atribuido = false;
        QString texto;
        qint64 inteiro = 0;           // integers and flags
        DecimalSoap decimal;
        QDateTime dataHora;
        std::vector<RegistroSoap> lista;   // a record element keeps its record as the one entry
    };

    explicit RegistroSoap(const TipoRegistroSoap& tipo);

    const TipoRegistroSoap& tipo() const { return *tipo_; }
    // The element's position in its type; Error for a name the type lacks.
    int indice(const char* nome) const;

    void defineTexto(const char* nome, const QString& valor);
    // Kept in the element's width: an int as 32 bits, a long as 64, a short as 16, a byte as 8 (256 is 0).
    void defineInteiro(const char* nome, qint64 valor);
    void defineFlag(const char* nome, bool valor);
    void defineDecimal(const char* nome, const DecimalSoap& valor);
    void defineDataHora(const char* nome, const QDateTime& valor);
    // Assigns the list (empty) and reserves room for its entries.
    std::vector<RegistroSoap>& defineLista(const char* nome, int reserva = 0);
    // A new entry at the end of the list (which becomes assigned).
    RegistroSoap& adiciona(const char* nome);
    // Assigns the record element, empty, and answers it.
    RegistroSoap& defineRegistro(const char* nome);

    const Valor& valor(int indice) const { return valores_.at(size_t(indice)); }
    const Valor& valor(const char* nome) const { return valor(indice(nome)); }
    bool atribuido(const char* nome) const { return valor(nome).atribuido; }
    QString texto(const char* nome) const { return valor(nome).texto; }
    qint64 inteiro(const char* nome) const { return valor(nome).inteiro; }
    bool flag(const char* nome) const { return valor(nome).inteiro != 0; }
    const DecimalSoap& decimal(const char* nome) const { return valor(nome).decimal; }
    const QDateTime& dataHora(const char* nome) const { return valor(nome).dataHora; }
    const std::vector<RegistroSoap>& lista(const char* nome) const { return valor(nome).lista; }
    // The record element; none when it was not assigned.
    const RegistroSoap* registro(const char* nome) const;

private:
    Valor& altera(const char* nome, TipoElementoSoap esperado);

    const TipoRegistroSoap* tipo_;
    std::vector<Valor> valores_;
};

// A date-time as the wire carries it: the wall-clock value unshifted, "yyyy-MM-ddThh:mm:ss.zzzZ".
QString dataHoraSoap(const QDateTime& valor);

// A date-time without its zone designator: "yyyy-MM-ddThh:mm:ss.zzz".
QString dataHoraSoapSemZona(const QDateTime& valor);

// How a service writes its records beyond the presence rule.
struct FormaRegistroSoap {
    QString raizContratos;     // with it, a record of a contract and its elements lie in the contract's namespace
    bool dataHoraSemZona = false;
};

// Writes the record as the element `nome` under pai, its elements in the namespace of pai unless the
// form names the contracts' root.
void escreveRegistroSoap(pugi::xml_node pai, const char* nome, const RegistroSoap& registro, PresencaSoap presenca,
                         const FormaRegistroSoap& forma = {});
// The namespace of a data contract: the root URI, "2004/07/" and the contract's name.
QString espacoContratoSoap(const QString& raizContratos, const char* contrato);
// Reads the record's elements from the element by local name (unknown ones are skipped).
void leRegistroSoap(const pugi::xml_node& elemento, RegistroSoap& registro);

// One request parameter of an operation: a text, an integer or a record.
struct ParteSoap {
    QString nome;
    TipoElementoSoap tipo = TipoElementoSoap::Texto;
    QString texto;
    qint64 inteiro = 0;
    const RegistroSoap* registro = nullptr;

    static ParteSoap deTexto(const QString& nome, const QString& valor) { return {nome, TipoElementoSoap::Texto, valor, 0, nullptr}; }
    static ParteSoap deInteiro(const QString& nome, qint64 valor) { return {nome, TipoElementoSoap::Inteiro, {}, valor, nullptr}; }
    static ParteSoap deRegistro(const QString& nome, const RegistroSoap& valor) { return {nome, TipoElementoSoap::Lista, {}, 0, &valor}; }
};

// A document/literal service: where it answers, its namespace, its SOAPAction pattern (with
// "%operationName%"), the presence rule of its records and the transport's time-outs.
struct ServicoSoapDocumento {
    QString endereco;
    QString espacoNomes;
    QString padraoAcao;
    PresencaSoap presenca = PresencaSoap::TextosEListasQuandoAtribuidos;
    int tempoConexaoMs = 15000;
    int tempoMaximoMs = 120000;
    FormaRegistroSoap forma;
    // Handed each request as it is sent (the operation and the whole message).
    std::function<void(const QString& operacao, const QByteArray& pedido)> antesDeEnviar;
};

// The SOAPAction of an operation by the pattern.
QString acaoSoap(const QString& padrao, const QString& operacao);
// The time-outs of the settings "<grupo>/tempo_conexao_ms" and "<grupo>/tempo_maximo_ms".
void tempoSoapConfigurado(ServicoSoapDocumento& servico, const QString& grupo);

// The request body: the operation element in the namespace with its parameters in order.
QString corpoSoapDocumento(const ServicoSoapDocumento& servico, const QString& operacao, const std::vector<ParteSoap>& partes);

// Calls the operation and answers its "<operacao>Response" element (Error when the reply has none),
// which lives in `resposta`.
pugi::xml_node chamaSoapDocumento(const ServicoSoapDocumento& servico, const QString& operacao, const std::vector<ParteSoap>& partes,
                                  pugi::xml_document& resposta);

} // namespace kavro::integrations
