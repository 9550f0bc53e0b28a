// Reading a chosen manuscript file. Chinese text files are very often
// GB18030 (or its subset GBK) rather than UTF-8, so bytes that are not valid
// UTF-8 are read as GB18030. A file that is neither, or that holds a NUL
// (an executable, an image, UTF-16 without its byte-order mark), is not
// taken at all: read as text it would put control characters into the book.
// Large files are decoded a slice at a time so that the page keeps answering,
// and the text stays in those slices: joining a book of hundreds of
// megabytes into one string holds the page for seconds.
import { nextTask } from "../../host/slices";

/** The text of a file, in the order read; `parts.join("")` is the whole text. */
export type FileText = { parts: string[] } | { error: string };

/** Files above this size are taken only after the writer agrees. */
export const LARGE_FILE_BYTES = 50 * 1024 * 1024;
const DECODE_SLICE_BYTES = 1 << 20;

export function notTextMessage(name: string): string {
  return (
    "无法导入「" +
    name +
    "」：这不是可识别的文本文件（含有空字符，或既不是 UTF-8 也不是 GB18030 编码）。请选择 .txt 或 .md 文本稿件；UTF-16 编码且没有字节顺序标记 (BOM) 的文件，请先另存为 UTF-8 再导入。"
  );
}

export function largeFileQuestion(name: string, bytes: number): string {
  const megabytes = Math.round(bytes / (1024 * 1024));
  return (
    "「" +
    name +
    "」约 " +
    megabytes +
    " MB，超过了 50 MB。切分这么大的文件需要较长时间并占用大量内存，导入后的项目也会很大。是否继续导入？"
  );
}

const NUL = Symbol("nul");

/**
 * The text in `encoding`, one part per slice of bytes; null when the bytes
 * are not valid in it, NUL when a slice holds a zero byte (`refuseNul`).
 */
async function decodeInSlices(
  encoding: string,
  bytes: Uint8Array,
  { fatal, refuseNul }: { fatal: boolean; refuseNul: boolean },
): Promise<string[] | null | typeof NUL> {
  const decoder = new TextDecoder(encoding, { fatal });
  const parts: string[] = [];
  try {
    for (let at = 0; at < bytes.length; at += DECODE_SLICE_BYTES) {
      if (at > 0) await nextTask();
      const slice = bytes.subarray(at, at + DECODE_SLICE_BYTES);
      if (refuseNul && slice.includes(0)) return NUL;
      parts.push(decoder.decode(slice, { stream: true }));
    }
    parts.push(decoder.decode());
  } catch {
    return null;
  }
  return parts;
}

/** The text of a file's bytes; `name` is only for the message when they are not text. */
export async function decodeFileBytes(bytes: Uint8Array, name: string): Promise<FileText> {
  const refused = { error: notTextMessage(name) };
  const utf16 = bytes[0] === 0xff && bytes[1] === 0xfe ? "utf-16le" : bytes[0] === 0xfe && bytes[1] === 0xff ? "utf-16be" : null;
  if (utf16) {
    const parts = await decodeInSlices(utf16, bytes, { fatal: false, refuseNul: false });
    return parts === null || parts === NUL || parts.some((p) => p.includes("\0")) ? refused : { parts };
  }
  for (const encoding of ["utf-8", "gb18030"]) {
    const parts = await decodeInSlices(encoding, bytes, { fatal: true, refuseNul: true });
    if (parts === NUL) return refused;
    if (parts !== null) return { parts };
  }
  return refused;
}

export async function readFileText(file: File): Promise<FileText> {
  return decodeFileBytes(new Uint8Array(await file.arrayBuffer()), file.name);
}
