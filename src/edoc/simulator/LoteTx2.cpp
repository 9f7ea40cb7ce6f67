/*
 * Reads a TX2 text line by line into a LoteTx2, as a small state machine. `atual` points at the
 * open document, and gruposMDFe tells that the last one closed was an MDF-e, whose group lines
 * still belong to it. A non-empty line is tried as an opening, then as a closing, and only then as
 * a field or command; the fields of an open document also pass through anota, which fills its
 * summary. The first broken rule ends the reading through erro, so the caller gets a whole batch
 * or an exception.
 */
#include "edoc/simulator/LoteTx2.h"

#include "platform/core/Exceptions.h"

#include <QRegularExpression>

namespace kavro::edoc::simulador {
namespace {

// The whole line must match, so "incluirenviCTe" or "INCLUIRPARTE=group" opens no document and
// goes on to the command and field tests.
bool abre(const QString& linha)
{
    return linha.compare(QLatin1String("INCLUIR"), Qt::CaseInsensitive) == 0
        || linha.compare(QLatin1String("incluirCTe"), Qt::CaseInsensitive) == 0
        || linha.compare(QLatin1String("incluirenviMDFe"), Qt::CaseInsensitive) == 0;
}

bool fecha(const QString& linha)
{
    return linha.compare(QLatin1String("SALVAR"), Qt::CaseInsensitive) == 0
        || linha.compare(QLatin1String("salvarCTe"), Qt::CaseInsensitive) == 0
        || linha.compare(QLatin1String("salvarenviMDFe"), Qt::CaseInsensitive) == 0;
}

// The pattern leaves no room for "=", so "INCLUIRPARTE=group" is not a command here; the reader
// takes it as a field.
bool comando(const QString& linha)
{
    static const QRegularExpression re(QStringLiteral("^(incluir|salvar)[A-Za-z0-9_]*$"), QRegularExpression::CaseInsensitiveOption);
    return re.match(linha).hasMatch();
}

[[noreturn]] void erro(const QString& texto) { throw Error(QStringLiteral("Erro no TX2: ") + texto); }

// Takes a field of the document into its summary (the first occurrence of each name).
void anota(DocumentoTx2& d, const QString& nome, const QString& valor)
{
    // A blank value does not claim the field: it stays empty, and a later line of the same name
    // can still fill it.
    const auto primeiro = [&valor](QString& campo) {
        if (campo.isEmpty())
            campo = valor.trimmed();
    };
    const QString n = nome.toLower();
    if (n == QLatin1String("id_a03") || n == QLatin1String("id_3")) {
        if (d.chave.isEmpty()) {
            QString chave = valor.trimmed();
            // At most one prefix is cut: "NFe3525..." and "nfe3525..." both give "3525...", and a
            // value without a prefix is kept whole.
            for (const char* prefixo : {"NFCe", "NFe", "CTe", "MDFe"})
                if (chave.startsWith(QLatin1String(prefixo), Qt::CaseInsensitive)) {
                    chave = chave.mid(qsizetype(qstrlen(prefixo)));
                    break;
                }
            d.chave = chave.trimmed();
        }
    } else if (n == QLatin1String("nnf_b08") || n == QLatin1String("nct_12") || n == QLatin1String("nmdf_10")) {
        primeiro(d.numero);
    } else if (n == QLatin1String("serie_b07") || n == QLatin1String("serie_11") || n == QLatin1String("serie_9")) {
        primeiro(d.serie);
    } else if (n == QLatin1String("dhemi_b09") || n == QLatin1String("dhemi_13") || n == QLatin1String("dhemi_14")) {
        primeiro(d.dataEmissao);
    } else if (n == QLatin1String("cnpj_e02") || n == QLatin1String("cpf_e03")) {
        primeiro(d.cnpjDestinatario);
    } else if (n == QLatin1String("xnome_e04")) {
        primeiro(d.nomeDestinatario);
    } else if (n == QLatin1String("vnf_w16") || n == QLatin1String("vtprest_228")) {
        primeiro(d.valorTotal);
    }
}

} // namespace

LoteTx2 leLoteTx2(const QString& texto)
{
    // "\r\n" is tried first so that a Windows line end is one break; split in two, it would push
    // up the line numbers shown in the errors.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
    static const QRegularExpression campo(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*="));
    LoteTx2 lote;
    DocumentoTx2* atual = nullptr;
    // An MDF-e's groups follow its header's closing line, up to the next document.
    bool gruposMDFe = false;
    const QStringList linhas = texto.split(quebra);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString linha = linhas[i].trimmed();
        if (linha.isEmpty())
            continue;
        if (abre(linha)) {
            if (atual)
                erro(QStringLiteral("linha %1: documento aberto antes do fechamento do anterior.").arg(i + 1));
            // No document is open at this point, so no pointer is in use when the vector grows and
            // moves its elements; `atual` is then taken from the new last one.
            lote.documentos.emplace_back();
            atual = &lote.documentos.back();
            atual->linhas << linha;
            gruposMDFe = false;
            continue;
        }
        if (fecha(linha)) {
            if (!atual)
                erro(QStringLiteral("linha %1: fechamento sem documento aberto.").arg(i + 1));
            atual->linhas << linha;
            // Tested at the closing because the key's line may stand anywhere inside the document.
            if (atual->chave.isEmpty())
                erro(QStringLiteral("documento sem chave de acesso (ID_A03 / id_3)."));
            gruposMDFe = linha.compare(QLatin1String("salvarenviMDFe"), Qt::CaseInsensitive) == 0;
            atual = nullptr;
            continue;
        }
        const bool ehCampo = campo.match(linha).hasMatch();
        if (!ehCampo && !comando(linha))
            erro(QStringLiteral("linha %1 não é um comando nem um campo: %2").arg(i + 1).arg(linha.left(60)));
        // The cut is at the first "=", so the value may contain others: "a=b=c" gives the name "a"
        // and the value "b=c".
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        const QString nome = ehCampo ? linha.left(igual) : linha;
        const QString valor = ehCampo ? linha.mid(igual + 1) : QString();
        // Group lines join the last document without passing through anota, so they cannot change
        // its summary. The three batch names are held back for the branch below, which reads them
        // even after an MDF-e.
        if (!atual && gruposMDFe && nome.compare(QLatin1String("Formato"), Qt::CaseInsensitive) != 0
            && nome.compare(QLatin1String("NumLote"), Qt::CaseInsensitive) != 0
            && nome.compare(QLatin1String("ignorarmodo"), Qt::CaseInsensitive) != 0) {
            lote.documentos.back().linhas << linha;
            continue;
        }
        if (!atual) {
            const auto e = [&nome](const char* n) { return nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
            if (e("incluirenviCTe") || e("salvarenviCTe"))
                lote.cabecalhoCTe = true;
            else if (e("idLote"))
                lote.numeroLote = valor.trimmed();
            else if (e("versao"))
                lote.versao = valor.trimmed();
            else if (e("emaildestinatario") && !lote.documentos.empty()) {
                lote.documentos.back().linhas << linha;
                lote.documentos.back().emailDestinatario = valor.trimmed();
            } else if (nome.compare(QLatin1String("Formato"), Qt::CaseInsensitive) == 0)
                lote.formatoTx2 = valor.trimmed().compare(QLatin1String("tx2"), Qt::CaseInsensitive) == 0;
            else if (nome.compare(QLatin1String("NumLote"), Qt::CaseInsensitive) == 0)
                lote.numeroLote = valor.trimmed();
            else if (nome.compare(QLatin1String("ignorarmodo"), Qt::CaseInsensitive) == 0)
                lote.ignorarModo = valor.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            else
                erro(QStringLiteral("linha %1 fora de um documento: %2").arg(i + 1).arg(linha.left(60)));
            continue;
        }
        atual->linhas << linha;
        // Inside a document the line is kept with the others, but the flag belongs to the whole
        // batch, and the last occurrence decides.
        if (ehCampo && nome.compare(QLatin1String("ignorarmodo"), Qt::CaseInsensitive) == 0)
            lote.ignorarModo = valor.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        else if (ehCampo)
            anota(*atual, nome, valor);
    }
    // The end of the text closes nothing by itself, so a document still open here is an error.
    if (atual)
        erro(QStringLiteral("documento sem fechamento."));
    if (lote.documentos.empty())
        erro(QStringLiteral("o lote não tem documentos."));
    return lote;
}

} // namespace kavro::edoc::simulador
