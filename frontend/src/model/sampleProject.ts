// The sample novel that the writer can import: three short chapters and a
// note written to trip the local consistency checks (a forbidden spelling, a
// character whose stated age changes, a style break, a dropped hook).
import { defaultTimelineThreads, makeBinderItem, makeDocument, makeEntity } from "./projects";
import { nowIso, type ProjectState } from "./records";

export const SAMPLE_PROJECT_ID = "sample-longye-project";

const VOLUME_TITLE = "第一卷：深林探光 (体验卷)";
const CHAPTER_TITLES = ["第一章：雨夜警告", "第二章：灯下访客", "第三章：时间偏差"] as const;
const NOTE_TITLE = "大纲考究与伏笔箱";

const CHAPTER_TEXTS = [
  "雨已经下了三天，临水镇的夜黑得像一口深井。\n\n" +
    "林照坐在旧宅的窗前，反复读着傍晚收到的那封信。信封上没有署名，信纸被雨水洇开了一角，只剩一行字清清楚楚：\n\n" +
    "“永远不要相信任何一个为你点灯的人。”\n\n" +
    "他把信折好，塞进父亲留下的木匣里。窗外的雨声忽然停了一瞬。\n\n" +
    "咚，咚，咚。\n\n" +
    "有人在敲门，不紧不慢，正好三声。",
  "门外站着一个撑黑伞的男人，伞沿的水珠连成了线。\n\n" +
    "“我叫沈闻，是你父亲的旧友。”他收起伞，在灯下坐定，语气平静，“你今年二十四岁，我二十九岁。我们之间相差的这五年，是通往真相的唯一道路。”\n\n" +
    "林照握紧了木匣：“我父亲从没提起过你。”\n\n" +
    "“他不会提。”沈闻看着那盏刚刚被点亮的灯，“他只会把答案留给你。”",
  "两天后，雨终于停了。沈闻又一次出现在旧宅门口，手里提着一盏没有点亮的灯。\n\n" +
    "“我今年三十五岁，比你年长整整十一岁。”他说，“难道你还不明白吗？难道你父亲什么都没有告诉你吗？”\n\n" +
    "林照愣住了。两天前，这个人明明说自己二十九岁。\n\n" +
    "“你为什么要改口？”\n\n" +
    "沈闻没有回答，只是把那盏灯放在桌上：“你真的以为，这一切只是巧合吗？”",
] as const;

const NOTE_TEXT =
  "【测试诊断点】\n" +
  "1. 术语「点灯人」的标准写法已登记在设定中，禁止写成「打灯人」。\n" +
  "2. 故意使用错误称谓的句子：巷口的打灯人又在雨夜出现了。\n" +
  "3. 伏笔：父亲书房里那盏旧台灯，此后再也没有被任何章节提起。";

/** The sample novel with fixed ids; every time is taken at the call. */
export function buildSampleProject(): ProjectState {
  const id = SAMPLE_PROJECT_ID;
  const time = nowIso();
  const item = (fields: Parameters<typeof makeBinderItem>[2]) => makeBinderItem(id, time, fields);
  const entity = (fields: Parameters<typeof makeEntity>[2]) => makeEntity(id, time, fields);
  const chapterPath = (title: string) => `manuscript/${VOLUME_TITLE}/${title}.md`;
  const chapterSynopses = [
    "雨夜里林照收到一封匿名警告信：永远不要相信为你点灯的人，随后门外响起三声敲门。",
    "沈闻深夜登门，自称二十九岁，说他与林照相差的五年是通往真相的唯一道路。",
    "两天后沈闻改口称自己三十五岁，还接连反问林照，与他一贯的说话习惯截然不同。",
  ];
  return {
    id,
    title: "《vade》官方小说示例",
    author: "林照",
    targetWordCount: 150000,
    updatedAt: time,
    selectedItemId: "sample-ch-1",
    binder: [
      item({
        id: "sample-vol-1",
        parentId: null,
        type: "volume",
        title: VOLUME_TITLE,
        synopsis: "林照在临水镇的雨夜中收到警告，与神秘访客沈闻相遇，一步步走近旧宅与点灯人的秘密。",
        status: "draft",
        targetWordCount: 50000,
        sortOrder: 1,
      }),
      item({
        id: "sample-unit-1",
        parentId: "sample-vol-1",
        type: "scene",
        title: "第一单元：雨夜警告与灯下访客",
        synopsis: "从雨夜来信到灯下访客，再到沈闻前后矛盾的年龄，三章埋下全书最初的疑点。",
        status: "draft",
        targetWordCount: 15000,
        sortOrder: 1,
      }),
      ...CHAPTER_TITLES.map((title, k) =>
        item({
          id: `sample-ch-${k + 1}`,
          parentId: "sample-unit-1",
          type: "chapter",
          title,
          synopsis: chapterSynopses[k],
          status: "draft",
          targetWordCount: 3000,
          sortOrder: k + 1,
        }),
      ),
      item({
        id: "sample-note-1",
        parentId: null,
        type: "note",
        title: NOTE_TITLE,
        synopsis: "记录体验卷中故意埋下的测试诊断点，用来演示设定一致性体检能发现哪些问题。",
        status: "idea",
        targetWordCount: 0,
        sortOrder: 2,
      }),
    ],
    documents: [
      ...CHAPTER_TITLES.map((title, k) =>
        makeDocument(
          {
            id: `sample-doc-${k + 1}`,
            binderItemId: `sample-ch-${k + 1}`,
            content: CHAPTER_TEXTS[k],
            storagePath: chapterPath(title),
          },
          time,
        ),
      ),
      makeDocument(
        {
          id: "sample-doc-note-1",
          binderItemId: "sample-note-1",
          content: NOTE_TEXT,
          storagePath: `notes/${NOTE_TITLE}.md`,
        },
        time,
      ),
    ],
    snapshots: [
      {
        id: "sample-snap-1",
        documentId: "sample-doc-1",
        title: "第一章雨夜警告一稿草稿",
        content: "雨下了三天。林照收到一封没有署名的信，信上写着：不要相信为你点灯的人。门外传来三声敲门。",
        note: "第一稿只有骨架，后来补写了旧宅与木匣的细节。",
        createdAt: time,
      },
    ],
    storyEntities: [
      entity({
        id: "sample-ent-linzhao",
        type: "character",
        name: "林照",
        aliases: ["林先生", "小林"],
        description: "临水镇的年轻抄书人，二十四岁，父亲多年前失踪，独自守着临水旧宅。",
        fields: {
          role: "主角",
          motivation: "查明父亲失踪的真相，弄清匿名信究竟出自谁手。",
          secret: "他从小就能看见别人看不见的灯火。",
          notes: "性格内敛谨慎，遇事先观察再开口，紧张时会摩挲袖口。",
          firstAppearance: "第一章：雨夜警告",
        },
      }),
      entity({
        id: "sample-ent-shenwen",
        type: "character",
        name: "沈闻",
        aliases: ["沈先生"],
        description: "自称林照父亲旧友的神秘访客，总在雨夜出现，手里常提着一盏灯。",
        fields: {
          role: "核心辅助角色 / 盟友",
          motivation: "履行对林照父亲的承诺，护送林照找到真相。",
          secret: "他与点灯人之间有一段不能说出口的旧约。",
          age: "29",
          firstAppearance: "第二章：灯下访客",
          notes: "说话习惯直接陈述结论，几乎从不使用反问句，语气总是平静笃定。",
        },
      }),
      entity({
        id: "sample-ent-house",
        type: "location",
        name: "临水旧宅",
        aliases: ["旧宅", "老房子"],
        description: "林家世代居住的临河老宅，木门斑驳，后院有一口常年不干的深井。",
        fields: {
          region: "江南水乡临水镇",
          atmosphere: "阴冷、静谧、伴随着永恒的落雨声",
          rules: "雨夜不可点亮没有被标记过的明火。",
          firstAppearance: "第一章：雨夜警告",
        },
      }),
      entity({
        id: "sample-ent-lampman",
        type: "term",
        name: "点灯人",
        aliases: ["灯侍"],
        description: "临水镇流传的古老称谓，指在雨夜为人点亮引路灯火的神秘存在。",
        fields: {
          correctSpelling: "点灯人",
          forbiddenSpellings: "打灯人",
          notes: "传说中在雨夜为迷路者点灯的人，真实身份是全书最大的谜团。",
        },
      }),
    ],
    globalOutline:
      "临水镇连下三天大雨，年轻的抄书人林照收到一封匿名警告信，随即迎来自称父亲旧友的访客沈闻。" +
      "随着沈闻的说法前后矛盾、点灯人的传说逐渐浮出水面，林照必须在信任与怀疑之间做出选择，揭开父亲失踪与旧宅深井背后的秘密。",
    worldRules:
      "1. 雨夜不可点亮没有被标记过的明火，违者会被点灯人找上门，镇上的老人都对此深信不疑。\n" +
      "2. 点灯人只在黄昏到黎明之间出现，他们点亮的灯会为迷路的人指路，也会把人引向旧宅深处。\n" +
      "3. 临水旧宅的深井连通镇子底下的暗河，井水上涨之时，便是旧约重新生效之日。",
    mainPlotline:
      "起因：第一章《雨夜警告》，林照在雨夜收到匿名信，被警告不要相信为他点灯的人。\n" +
      "发展：第二章《灯下访客》，沈闻登门，自称二十九岁，是林照父亲的旧友。\n" +
      "冲突：第三章《时间偏差》，沈闻改口称自己三十五岁，说话方式也随之改变。\n" +
      "高潮：林照在旧宅深井边识破点灯人的真实身份。\n" +
      "结局：父亲失踪的真相大白，旧约就此终结。",
    timelineThreads: defaultTimelineThreads(),
    dailyWordCounts: {},
  };
}
