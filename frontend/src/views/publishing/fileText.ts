// Reading a chosen text file. Chinese text files are very often GB18030
// (or its subset GBK) rather than UTF-8, so bytes that are not valid UTF-8
// are read as GB18030 before falling back to replacement characters.

export interface FileText {
  text: string;
  /** Neither encoding fitted: some characters were replaced. */
  lossy: boolean;
}

function decodes(encoding: string, bytes: Uint8Array): string | null {
  try {
    return new TextDecoder(encoding, { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

export function decodeFileBytes(bytes: Uint8Array): FileText {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return { text: new TextDecoder("utf-16le").decode(bytes), lossy: false };
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return { text: new TextDecoder("utf-16be").decode(bytes), lossy: false };
  const utf8 = decodes("utf-8", bytes);
  if (utf8 !== null) return { text: utf8, lossy: false };
  const gb = decodes("gb18030", bytes);
  if (gb !== null) return { text: gb, lossy: false };
  return { text: new TextDecoder("utf-8").decode(bytes), lossy: true };
}

export async function readFileText(file: Blob): Promise<FileText> {
  return decodeFileBytes(new Uint8Array(await file.arrayBuffer()));
}
