#pragma once
// The fiscal kit's TX2 batches as the simulator reads them: documents between "INCLUIR" / "SALVAR"
// (NF-e, NFC-e), "incluirCTe" / "salvarCTe" and "incluirenviMDFe" / "salvarenviMDFe"; inside them
// command lines (incluir... / salvar..., also INCLUIRPARTE=group) and name=value lines; an MDF-e's
// groups follow its header's closing line and belong to it up to the next document. The batch lines
// "Formato=tx2", "NumLote=" and "ignorarmodo=true" are noted, as is the CT-e batch header
// ("incluirenviCTe", "idLote=", "versao=", "salvarenviCTe"); a CT-e's "emaildestinatario=" line after its
// closing belongs to it.
#include <QString>
#include <QStringList>
#include <vector>

namespace kavro::edoc::simulador {

struct DocumentoTx2 {
    QString chave;               // ID_A03 or id_3 without its "NFCe", "NFe", "CTe" or "MDFe" (any case)
    QString numero;              // nNF_B08, nCT_12, nMDF_10
    QString serie;               // serie_B07, serie_11, serie_9
    QString dataEmissao;         // dhEmi_B09, dhEmi_13, dhEmi_14
    QString cnpjDestinatario;    // CNPJ_E02 or CPF_E03 (NF-e)
    QString nomeDestinatario;    // xNome_E04 (NF-e)
    QString valorTotal;          // vNF_W16, vTPrest_228
    QStringList linhas;          // the document's lines as received, its opening and closing included
    QString emailDestinatario;   // the CT-e's "emaildestinatario=" line
};

struct LoteTx2 {
    bool formatoTx2 = false;
    QString numeroLote;          // NumLote, or the CT-e header's idLote
    QString versao;              // the CT-e header's versao
    bool cabecalhoCTe = false;   // the CT-e header was given
    bool ignorarModo = false;
    std::vector<DocumentoTx2> documentos;
};

// Reads the batch. kavro::Error with the kit's message for a line that is neither a command nor
// name=value, a document without a key, a document left open, or a batch without documents.
LoteTx2 leLoteTx2(const QString& texto);

} // namespace kavro::edoc::simulador
