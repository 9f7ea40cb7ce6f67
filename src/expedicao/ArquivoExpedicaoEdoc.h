#pragma once
// The customer's expedition file of an NF-e: the layout configured per customer (its fields, their
// masks and the file format letter) turned into the data of the NF-e's shipped boxes, written as fixed
// width (F), delimited text (T ",", P ";", I "|"), CSV with its header (E) or JSON (J), in Windows-1252
// with CR LF, queued as an e-mail attachment to each billing address and then deleted.
//
// The data query reads only columns of the data view: a layout's CAMPO is checked against the view's
// columns and its caption is applied here, never written into the statement.
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

enum class TipoCampoExpedicao { Numero, TextoFixo, Data, Hora, Zeros, Simples };

// A column of the file: its caption (the field's DESCRICAO), its mask (FORMATO) and whether the data
// column is a number.
struct ColunaExpedicao {
    QString nome;
    QString formato;
    bool numero = false;
};

// The kind by caption and data type.
TipoCampoExpedicao tipoCampoExpedicao(const ColunaExpedicao& coluna);

// The value of one column by the positional rule (F, E, the first column of P and I) and by the
// delimited rule of a format letter (T, and the columns after the first of P and I).
QString valorPosicionalExpedicao(const ColunaExpedicao& coluna, const QVariant& valor);
QString valorDelimitadoExpedicao(const ColunaExpedicao& coluna, const QVariant& valor, QChar letra);

// The extension of a format letter (case-sensitive); empty for a letter that gives no file.
QString extensaoArquivoExpedicao(const QString& letra);

// A failure while a column is formatted: `rotulo` is "position - caption".
struct FalhaColunaExpedicao {
    QString rotulo;
    QString mensagem;
};

// The file's text for a format letter (CR LF line ends); raises FalhaColunaExpedicao naming the column
// that failed. The rows are the data rows, a value per column.
QString textoArquivoExpedicao(const QString& letra, const std::vector<ColunaExpedicao>& colunas,
                              const std::vector<std::vector<QVariant>>& linhas);

// What the follow-up needs of the manager.
struct ContextoArquivoExpedicao {
    ui::Progress log;
    // numero_pedido of the romaneio list's current row.
    std::function<QString()> numeroPedido;
    // The folder of the file, with its trailing separator (the library's private temporary folder).
    QString pasta;
    // The billing addresses alone, without the join to the company's fiscal-document parameters (the
    // service manager's): a company without that row still gets its files.
    bool emailSemParametrosEdoc = false;
};

class ArquivoExpedicaoEdoc {
public:
    explicit ArquivoExpedicaoEdoc(ContextoArquivoExpedicao contexto);

    // The follow-up over the selection (ID_ENTIDADE_DEST, ID_NOTA_FISCAL, NOME_DEST, CODIGO_EMPRESA,
    // NUMERO_DOCUMENTO).
    void enviarArquivoExpedicaoClientes(db::Query& selecao);
    // Builds, queues and deletes the file of one NF-e.
    void gerarArquivoExpedicao(const std::vector<QStringList>& campos, const QString& numeroDocumento, double codigoEmpresa,
                               const QString& nomeDestinatario, double idLayout, double idNotaFiscal, double idEntidadeDest);
    // Queues one e-mail with the file for one address.
    void enviarArquivoExpedicaoEmail(const QString& arquivo, const QString& destinatario, double codigoEmpresa,
                                     const QString& numeroDocumento, const QString& idNotaFiscal);
    static QString formatoArquivoLayout(double idLayout);

    int FcontrolaExibicaoMSGExpedicao = 0;
    bool vExisteAutoTexto = false;

private:
    void vermelho(const QString& texto);
    ContextoArquivoExpedicao c_;
};

} // namespace kavro::edoc
