-- A supplier NF-e to import on the "Importação XML" tab: Boa Vista (Mato Grosso do Sul) sells the
-- plant of São Paulo feed and mineral salt, issued on the day the demo is installed, with ICMS and
-- IPI and one duplicata. Its XML is stored as downloaded and the plant has confirmed the operation;
-- the supplier's product codes point to the plant's materials; category 2 maps its CFOP and situations.
--
-- By hand: 500 kg × 2,00 = 1.000,00 (ICMS 12 % = 120,00, IPI 5 % = 50,00) and 200 kg × 1,50 =
-- 300,00 (ICMS 12 % = 36,00, IPI 10 % = 30,00): products 1.300,00, ICMS 156,00, IPI 80,00, total
-- 1.380,00 in one duplicata. The company's NF-e environment is homologation (2), as the document.

INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (14002, 101, 'BV-RC40');
INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (14003, 101, 'BV-SM25');
INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (ID_DEPARA_ST_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_IPI_DE, CODIGO_SITUACAO_IPI_PARA)
  VALUES (38003, 2, '50', '00');

INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, NSU, HANDLE, CHAVE, DHEMI, TIPO_CONSULTA, SERIE, NNF,
  SITUACAO_NFE, VALOR_TOTAL, CNPJ_EMITENTE, NOME_EMITENTE, CIENCIAOPERACAO_CONFIRMADA, XML_DOWNLOAD, ARQUIVO_XML_INVALIDO,
  DATA_HORA_CRIACAO, CHAVE_IMPORTADAMANUAL, IGNORAR_IMPORTACAO, ORIGEM_XML)
  VALUES (:PROXIMO__KAVRO_FIS__SQ_MDECONSULTARETORNO, 1, 1745, '1745', :CHAVE_MENOS_0__50261222333444000181550010000074011274019350,
  :HOJE_MENOS_0, 'NFE', '1', 7401, 'AUTORIZADA', 1380.00, '22333444000181', 'AGROPECUÁRIA BOA VISTA LTDA', 'S', 'S', 'N',
  :AGORA_MENOS_0, 'N', 0, 'A');
INSERT INTO KAVRO_NFE.HISTORICO_MANIFESTO (CHAVE_ACESSO, DATA_EVENTO, EVENTO, USUARIO)
  SELECT M.CHAVE, :AGORA_MENOS_0, '1', 'DEMO' FROM KAVRO_FIS.MDE_CONSULTARETORNO M
   WHERE M.CODIGO_EMPRESA = 1 AND M.NNF = 7401 AND M.CNPJ_EMITENTE = '22333444000181';

INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, ID_MDECONSULTARETORNO, TIPO_CONSULTA, ARQUIVO_XML)
  SELECT :PROXIMO__KAVRO_FIS__SQ_XMLNFE, M.CHAVE, M.ID_MDECONSULTARETORNO, 'NFE',
  '<?xml version="1.0" encoding="UTF-8"?>' ||
  '<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe xmlns="http://www.portalfiscal.inf.br/nfe">' ||
  '<infNFe versao="4.00" Id="NFe' || M.CHAVE || '">' ||
  '<ide><cUF>50</cUF><cNF>27401935</cNF><natOp>VENDA DE MERCADORIA</natOp><mod>55</mod><serie>1</serie><nNF>7401</nNF>' ||
  '<dhEmi>' || :HOJE_MENOS_0 || 'T08:00:00-04:00</dhEmi><dhSaiEnt>' || :HOJE_MENOS_0 || 'T08:30:00-04:00</dhSaiEnt>' ||
  '<tpNF>1</tpNF><idDest>2</idDest><cMunFG>5002704</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>' || SUBSTR(M.CHAVE, 44, 1) || '</cDV>' ||
  '<tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres><procEmi>0</procEmi><verProc>BOAVISTA 1.0</verProc></ide>' ||
  '<emit><CNPJ>22333444000181</CNPJ><xNome>AGROPECUÁRIA BOA VISTA LTDA</xNome><xFant>BOA VISTA</xFant>' ||
  '<enderEmit><xLgr>RODOVIA BR-163</xLgr><nro>KM 12</nro><xBairro>ZONA RURAL</xBairro><cMun>5002704</cMun><xMun>CAMPO GRANDE</xMun>' ||
  '<UF>MS</UF><CEP>79000000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderEmit><IE>283456789</IE><CRT>3</CRT></emit>' ||
  '<dest><CNPJ>11222333000181</CNPJ><xNome>FRIGORÍFICO DEMONSTRAÇÃO LTDA</xNome>' ||
  '<enderDest><xLgr>AVENIDA DOS FRIGORÍFICOS</xLgr><nro>1000</nro><xBairro>DISTRITO INDUSTRIAL</xBairro><cMun>3550308</cMun>' ||
  '<xMun>SÃO PAULO</xMun><UF>SP</UF><CEP>01000000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderDest>' ||
  '<indIEDest>1</indIEDest><IE>110042490114</IE></dest>' ||
  '<det nItem="1"><prod><cProd>BV-RC40</cProd><cEAN>SEM GTIN</cEAN><xProd>RAÇÃO DE CONFINAMENTO</xProd><NCM>23099090</NCM>' ||
  '<CFOP>6102</CFOP><uCom>KG</uCom><qCom>500.0000</qCom><vUnCom>2.0000000000</vUnCom><vProd>1000.00</vProd><cEANTrib>SEM GTIN</cEANTrib>' ||
  '<uTrib>KG</uTrib><qTrib>500.0000</qTrib><vUnTrib>2.0000000000</vUnTrib><indTot>1</indTot></prod>' ||
  '<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>1000.00</vBC><pICMS>12.00</pICMS><vICMS>120.00</vICMS></ICMS00></ICMS>' ||
  '<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>1000.00</vBC><pIPI>5.00</pIPI><vIPI>50.00</vIPI></IPITrib></IPI>' ||
  '<PIS><PISAliq><CST>01</CST><vBC>1000.00</vBC><pPIS>1.65</pPIS><vPIS>16.50</vPIS></PISAliq></PIS>' ||
  '<COFINS><COFINSAliq><CST>01</CST><vBC>1000.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>76.00</vCOFINS></COFINSAliq></COFINS></imposto></det>' ||
  '<det nItem="2"><prod><cProd>BV-SM25</cProd><cEAN>SEM GTIN</cEAN><xProd>SAL MINERAL</xProd><NCM>23099090</NCM>' ||
  '<CFOP>6102</CFOP><uCom>KG</uCom><qCom>200.0000</qCom><vUnCom>1.5000000000</vUnCom><vProd>300.00</vProd><cEANTrib>SEM GTIN</cEANTrib>' ||
  '<uTrib>KG</uTrib><qTrib>200.0000</qTrib><vUnTrib>1.5000000000</vUnTrib><indTot>1</indTot></prod>' ||
  '<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>300.00</vBC><pICMS>12.00</pICMS><vICMS>36.00</vICMS></ICMS00></ICMS>' ||
  '<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>300.00</vBC><pIPI>10.00</pIPI><vIPI>30.00</vIPI></IPITrib></IPI>' ||
  '<PIS><PISAliq><CST>01</CST><vBC>300.00</vBC><pPIS>1.65</pPIS><vPIS>4.95</vPIS></PISAliq></PIS>' ||
  '<COFINS><COFINSAliq><CST>01</CST><vBC>300.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>22.80</vCOFINS></COFINSAliq></COFINS></imposto></det>' ||
  '<total><ICMSTot><vBC>1300.00</vBC><vICMS>156.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST>' ||
  '<vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>1300.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc>' ||
  '<vII>0.00</vII><vIPI>80.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>21.45</vPIS><vCOFINS>98.80</vCOFINS><vOutro>0.00</vOutro>' ||
  '<vNF>1380.00</vNF></ICMSTot></total>' ||
  '<transp><modFrete>0</modFrete><vol><qVol>20</qVol><esp>SACO</esp><pesoL>700.000</pesoL><pesoB>705.000</pesoB></vol></transp>' ||
  '<cobr><fat><nFat>7401</nFat><vOrig>1380.00</vOrig><vDesc>0.00</vDesc><vLiq>1380.00</vLiq></fat>' ||
  '<dup><nDup>001</nDup><dVenc>' || :HOJE_MENOS_0 || '</dVenc><vDup>1380.00</vDup></dup></cobr>' ||
  '<pag><detPag><tPag>15</tPag><vPag>1380.00</vPag></detPag></pag>' ||
  '<infAdic><infCpl>DOCUMENTO DE DEMONSTRAÇÃO EMITIDO EM HOMOLOGAÇÃO - SEM VALOR FISCAL</infCpl></infAdic>' ||
  '</infNFe></NFe>' ||
  '<protNFe versao="4.00"><infProt><tpAmb>2</tpAmb><verAplic>SIMULADOR</verAplic><chNFe>' || M.CHAVE || '</chNFe>' ||
  '<dhRecbto>' || :HOJE_MENOS_0 || 'T08:05:00-04:00</dhRecbto><nProt>350000000007401</nProt><digVal>ZGVtb25zdHJhY2Fv</digVal>' ||
  '<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>'
    FROM KAVRO_FIS.MDE_CONSULTARETORNO M
   WHERE M.CODIGO_EMPRESA = 1 AND M.NNF = 7401 AND M.CNPJ_EMITENTE = '22333444000181';
