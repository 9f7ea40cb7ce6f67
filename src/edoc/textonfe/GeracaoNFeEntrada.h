#pragma once
// The rules of the NF-e text generation of inbound invoices that need no window: the company's
// emitter settings, the requested invoices and the list of those not generated, the stored copy of a
// note's text, the file's name, path and writing, and the address of the web NF-e emitter.
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

namespace kavro::edoc {

// The keys (SEQUENCIAL_NOTA_ENTRADA) of the invoices to write; the first `count` entries are used.
using TNronf = std::array<qint64, 200>;
// Up to 200 rows of 4 texts: the rows of the not-generated list.
using TMnota = std::array<QString, 800>;

// The company's row of KAVRO_VEN.PARAMETROS; 0 or empty without a row.
struct ParametrosGeracaoNFe {
    int tipoEmissor = 0;              // 1 the NF-e rows are kept by other means, 2 the text is written
    QString pastaDestino;             // PASTA_DESTINO_NFE, as stored
    int imprimeConferencia = 0;       // IMPRIME_DANFE_CONFERENCIA
    QString ipNfe;                    // trimmed
    QString portaNfe;                 // trimmed, as text
};
ParametrosGeracaoNFe leParametrosGeracaoNFe(const db::Database& db, const QVariant& empresa);

// A requested invoice as the lists show it.
struct NotaSolicitadaNFe {
    qint64 chave = 0;
    QString numero;                   // NOTA_ENTRADA with 9 digits
    QString serie;                    // SERIE padded with "0" to 3
    QString destinatario;             // the entity key (40 characters at most), " - ", the name
};
// Nullopt when there is no such invoice.
std::optional<NotaSolicitadaNFe> leNotaSolicitadaNFe(const db::Database& db, qint64 chave);

// The requested invoices whose key is not among those read (all when none was read), as rows of
// the not-generated list: the key, "Nota: " + number, "Série: " + series, "Destinatário: " + recipient.
std::vector<std::array<QString, 4>> notasNaoGeradasNFe(const std::vector<NotaSolicitadaNFe>& solicitadas,
                                                        const std::vector<double>& lidas);

// Inserts the invoice's stored copy, or updates its text, time (the server's) and user.
void gravaCopiaNFe(const db::Database& db, double sequencialNotaEntrada, const QString& texto, const QString& usuario);

// "NFe_" + lowest + "-" + highest + "_" + the user without \ / : * ? " < > | + "_" + DDMMYYYYHHMMSS + ".txt".
QString nomeArquivoNFe(qint64 menor, qint64 maior, const QString& usuario, const QDateTime& agora);
// The folder as stored joined to the name, with or without a separator at its end.
QString caminhoArquivoNFe(const QString& pasta, const QString& nome);
// Creates or overwrites the file with the bytes; on failure throws " - Erro ao salvar o arquivo: "
// naming the file and the folder.
void gravaArquivoNFe(const QString& pasta, const QString& nome, const QByteArray& conteudo);

// "http://" + host + ":" + port + "/kavro-nfe/".
QString enderecoEmissorNFe(const ParametrosGeracaoNFe& parametros);

} // namespace kavro::edoc
