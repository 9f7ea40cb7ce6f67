#pragma once
// The TX2 of one CT-e (model 57) as a definition of the one TX2 writer: the header of V_CTE in its three
// layouts ("3.00", "4.00", any other written as "2.00"), then the documents (InfNFe or InfNF), other
// documents, service components, cargo, insurance, previous documents by issuer, multimodal keys,
// complemented CT-e with their components, toll vouchers, vehicles and drivers (veic and moto, or
// ObsCont from layout 3.00 on).
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/ValidacaoCTe.h"

#include <QString>

namespace kavro::edoc {

// The environment is the CT-e's own (TIPO_AMBIENTE).
struct ParametrosTX2CTe {
    QString csrt;                             // the company's CSRT; empty: the switch's text stands in ("1")
};

// hashCSRT_476: the SHA-1 of the company's CSRT followed by the access key, written as 40 lower-case
// hexadecimal characters and encoded by codificaBase64 (54 characters). Without a configured CSRT
// (csrtEmpresa) the switch's own text "1" stands in.
QString hashCSRTCTe(const QString& csrt, const QString& chave_acesso);

// Builds the document of cte.id_cte into cte.CTe (a new list), sets cte.chave_acesso from the header's
// id_3 and stores the text (gravarTX2CTe). A CT-e without a usable key raises "Atenção! A Chave de
// acesso não foi gerada corretamente!"; a database error of a group query propagates and nothing is
// stored.
void gerarTX2CTe(TCTe& cte, const ParametrosTX2CTe& parametros = {});
// Stores the TX2 text of a CT-e in ARQUIVO_TX2; a failing write is ignored.
void gravarTX2CTe(const TCTe& cte);
// What the pre-send check reads of a CT-e: the rows of the document's vehicle query (Q_TagsCTeVeiculos)
// and the header row of its tag query (Q_TagsCTe), opened as the document opens them.
DadosValidacaoCTe dadosValidacaoDocumentoCTe(int id_cte);

} // namespace kavro::edoc
