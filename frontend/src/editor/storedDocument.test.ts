import { describe, expect, it } from "vitest";
import { Mark, type Node as PmNode } from "@tiptap/pm/model";
import { editorSchema } from "./editorExtensions";
import { countStoredMatches, docToStoredText, replaceAllInStoredText, storedTextToDoc } from "./storedDocument";
import { plainTextForCount } from "../model/storedText";

const schema = editorSchema();

describe("stored text read into the editor's model and written back", () => {
  const identities: [string, string][] = [
    ["bold with an italic word", "他**猛地*转身*离开**了。"],
    ["comment holding quote, >, *, == and a line break", '<comment value="&quot;x&quot; &gt; *y* ==z==&#10;w">字</comment>'],
    ["coloured highlight", '<mark data-color="#bfdbfe" style="background-color: #bfdbfe; color: inherit;">蓝</mark>'],
    ["quote and heading", "# 第一章\n\n> 引一\n> 引二\n\n正文"],
    ["two hard breaks", "a\n<br />b"],
    ["entity in bold", '**<entity id="e-1" type="location">旧宅</entity>**'],
    ["suggestion in bold", '**<ai-suggestion value="改写">词</ai-suggestion>**'],
    ["revisions", "<ins>加</ins>和<del>删</del>"],
    ["writer's own markup characters", "a&lt;b &amp;nbsp; 2&#42;3 &#61;&#61;x"],
    ["paragraph starting with #", "&#35; 不是标题"],
    ["spaces inside a line", "a  b   c"],
    ["paragraphs indented with full-width spaces", "\u3000\u3000第一段。\n\n\u3000\u3000第二段。"],
    ["spaces at the edges of every block", "# &#32;题&#32;\n\n> &#32;引\n\n&#32;&#32;正文&#9;"],
  ];
  it.each(identities)("%s", (_what, stored) => {
    expect(docToStoredText(storedTextToDoc(stored))).toBe(stored);
  });

  it("reads indents stored as references by the earlier form like the ones stored as typed", () => {
    const earlier = storedTextToDoc("&#12288;&#12288;第一段。\n\n&#12288;&#12288;第二段。");
    expect(earlier.eq(storedTextToDoc("\u3000\u3000第一段。\n\n\u3000\u3000第二段。"))).toBe(true);
    expect(docToStoredText(earlier)).toBe("\u3000\u3000第一段。\n\n\u3000\u3000第二段。");
  });

  it("reads the marks the stored tags describe", () => {
    const doc = storedTextToDoc('**<comment value="v">w</comment>**<del>d</del>');
    const names = (node: PmNode | null) => node?.marks.map((m) => m.type.name).join(",");
    const para = doc.firstChild!;
    expect(names(para.child(0))).toBe("bold,comment");
    expect(para.child(0).marks[1].attrs.value).toBe("v");
    expect(names(para.child(1))).toBe("deletion");
  });

  // Random documents of every block and mark the format holds, in the
  // nesting the editor produces: each must come back equal.
  it("round-trips random documents", { timeout: 30_000 }, () => {
    let seed = 12345;
    const rand = (n: number) => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return seed % n;
    };
    const alphabet = ["字", "a", " ", "*", "=", "<", ">", "&", "#", '"', "'", "-", "林照", "&amp;", "==", "**"];
    const word = () => {
      let s = "";
      for (let k = 1 + rand(4); k > 0; k--) s += alphabet[rand(alphabet.length)];
      return s;
    };
    // Block edges too may be white space, which must not be trimmed away.
    const edge = () => ["字", "a", "林", " ", "\u3000"][rand(5)];
    const randomMarks = (): readonly Mark[] => {
      const marks: Mark[] = [];
      if (rand(3) === 0) marks.push(schema.marks.bold.create());
      if (rand(3) === 0) marks.push(schema.marks.italic.create());
      if (rand(4) === 0) marks.push(schema.marks.highlight.create({ color: [null, "#fecaca", "#bfdbfe"][rand(3)] }));
      if (rand(5) === 0) marks.push(schema.marks.comment.create({ value: word() + "\n" + word() }));
      if (rand(5) === 0) marks.push(schema.marks.entityMention.create({ id: "e" + rand(3), type: ["character", "term"][rand(2)] }));
      if (rand(6) === 0) marks.push(schema.marks.aiSuggestion.create({ value: word() }));
      if (rand(6) === 0) marks.push(schema.marks.insertion.create());
      else if (rand(6) === 0) marks.push(schema.marks.deletion.create());
      return Mark.setFrom(marks);
    };
    const inline = (): PmNode[] => {
      const nodes: PmNode[] = [schema.text(edge(), randomMarks())];
      for (let k = rand(6); k > 0; k--) {
        nodes.push(rand(5) === 0 ? schema.nodes.hardBreak.create() : schema.text(word(), randomMarks()));
      }
      nodes.push(schema.text(edge(), randomMarks()));
      return nodes;
    };
    const block = (): PmNode => {
      const kind = rand(5);
      if (kind === 0) return schema.nodes.heading.create({ level: 1 + rand(3) }, inline());
      if (kind === 1) return schema.nodes.blockquote.create(null, schema.nodes.paragraph.create(null, inline()));
      return schema.nodes.paragraph.create(null, inline());
    };
    for (let round = 0; round < 300; round++) {
      const blocks: PmNode[] = [];
      for (let k = 1 + rand(4); k > 0; k--) blocks.push(block());
      const doc = schema.nodes.doc.create(null, blocks);
      const stored = docToStoredText(doc);
      const back = storedTextToDoc(stored);
      if (!back.eq(doc)) {
        expect({ stored, back: back.toJSON() }).toEqual({ stored, back: doc.toJSON() });
      }
    }
  });
});

describe("whole-book counting and replacing in stored text", () => {
  const chapter = '林照推门。**林照**回头，<entity id="lin" type="character">林照</entity>笑了。<comment value="林照的批注">林</comment>照';
  const counts: [string, string, boolean, number][] = [
    ["in plain, bold and linked text, not across formatting", "林照", false, 3],
    ["only spaces match nothing", "   ", false, 0],
    ["text inside attributes is not searched", "lin", false, 0],
    ["the word character of a tag is not searched", "character", false, 0],
  ];
  it.each(counts)("%s", (_what, term, caseSensitive, n) => {
    expect(countStoredMatches(chapter, term, caseSensitive)).toBe(n);
  });

  it.each([
    ["case-insensitive by default", "Abc abc ABC", "abc", false, 3],
    ["case-sensitive when asked", "Abc abc ABC", "abc", true, 1],
    ["terms with -, ( and *", "a-(b)*c a-(b)&#42;c", "-(b)*", false, 2],
  ] as [string, string, string, boolean, number][])("%s", (_what, stored, term, caseSensitive, n) => {
    expect(countStoredMatches(stored, term, caseSensitive)).toBe(n);
  });

  it("replaces only visible text and keeps tags, attributes and markers", () => {
    const replaced = replaceAllInStoredText(chapter, "林照", false, "沈闻")!;
    expect(replaced).toBe(
      '沈闻推门。**沈闻**回头，<entity id="lin" type="character">沈闻</entity>笑了。<comment value="林照的批注">林</comment>照',
    );
    expect(replaceAllInStoredText('<entity id="e" type="character">人物</entity>', "character", false, "x")).toBeNull();
  });

  it("inserts the replacement literally and does not search it again", () => {
    expect(replaceAllInStoredText("ab ab", "ab", false, "$&$1ab")).toBe("$&$1ab $&$1ab");
    expect(replaceAllInStoredText("a*b", "*", false, "=")).toBe("a=b");
  });

  it("counts the words of the replaced text anew", () => {
    const replaced = replaceAllInStoredText("他说：hello", "hello", false, "<b>")!;
    expect(plainTextForCount(replaced)).toBe("他说：<b>");
  });
});
