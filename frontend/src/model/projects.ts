// The built-in projects: the demo project of a first start and the template of
// a new local project, plus the record builders they share with the sample.
import {
  newId,
  nowIso,
  type BinderItem,
  type DocumentRecord,
  type ProjectState,
  type StoryEntity,
  type TimelineThread,
} from "./records";

export function defaultTimelineThreads(): TimelineThread[] {
  return [
    { id: "main-plot", name: "主线脉络", color: "#1d6b6a" },
    { id: "sub-romance", name: "情感副线", color: "#8f3151" },
    { id: "sub-mystery", name: "悬疑解密", color: "#b7791f" },
  ];
}

type BinderItemFields = Pick<
  BinderItem,
  "id" | "parentId" | "type" | "title" | "synopsis" | "status" | "targetWordCount" | "sortOrder"
>;

/** A binder item as the page creates it: compiled, empty metadata, both times `time`. */
export function makeBinderItem(projectId: string, time: string, fields: BinderItemFields): BinderItem {
  return { ...fields, projectId, includeInCompile: true, metadataJson: "{}", createdAt: time, updatedAt: time };
}

/** A document as the page creates it; the back end fills in path and hash when it saves. */
export function makeDocument(
  fields: Pick<DocumentRecord, "id" | "binderItemId" | "content"> & Partial<Pick<DocumentRecord, "storagePath">>,
  time: string,
): DocumentRecord {
  return { storagePath: "", ...fields, format: "markdown", contentHash: "", updatedAt: time };
}

export function makeEntity(
  projectId: string,
  time: string,
  fields: Pick<StoryEntity, "id" | "type" | "name" | "aliases" | "description" | "fields">,
): StoryEntity {
  return { ...fields, projectId, createdAt: time, updatedAt: time };
}

/** The root note for loose ideas that the demo and every new project start with. */
function inspirationDrawer(id: string): BinderItemFields {
  return {
    id,
    parentId: null,
    type: "note",
    title: "灵感抽屉",
    synopsis: "临时存放对白、桥段、设定和伏笔。",
    status: "idea",
    targetWordCount: 0,
    sortOrder: 2,
  };
}
export const DEFAULT_AUTHOR = "未命名作者";

function buildDemoProject(): ProjectState {
  const id = "demo-project";
  const time = nowIso();
  const item = (fields: BinderItemFields) => makeBinderItem(id, time, fields);
  const entity = (fields: Parameters<typeof makeEntity>[2]) => makeEntity(id, time, fields);
  return {
    id,
    title: "vade",
    author: DEFAULT_AUTHOR,
    targetWordCount: 120000,
    updatedAt: time,
    selectedItemId: "chapter-1",
    binder: [
      item({
        id: "volume-1",
        parentId: null,
        type: "volume",
        title: "第一卷 雾起",
        synopsis: "一封来信打破平静，林照被迫离开熟悉的小镇与旧日生活。",
        status: "draft",
        targetWordCount: 40000,
        sortOrder: 1,
      }),
      item({
        id: "unit-1",
        parentId: "volume-1",
        type: "scene",
        title: "第一单元 警告与来信",
        synopsis: "雨夜的警告接连而至，旧宅之谜就此揭开。",
        status: "draft",
        targetWordCount: 15000,
        sortOrder: 1,
      }),
      item({
        id: "chapter-1",
        parentId: "unit-1",
        type: "chapter",
        title: "第一章 雨夜来信",
        synopsis: "雨夜里，一封没有署名的信送到了林照手中。",
        status: "draft",
        targetWordCount: 3000,
        sortOrder: 1,
      }),
      item({
        id: "chapter-2",
        parentId: "unit-1",
        type: "chapter",
        title: "第二章 灯下的人",
        synopsis: "沈闻在灯下等候林照，他知道的远比说出口的更多。",
        status: "todo",
        targetWordCount: 3200,
        sortOrder: 2,
      }),
      item(inspirationDrawer("note-1")),
    ],
    documents: [
      makeDocument(
        {
          id: "doc-1",
          binderItemId: "chapter-1",
          content:
            "雨下了整整一夜，临水镇的石板路泛着冷冷的光，河面上浮着一层散不开的雾。\n\n" +
            "林照推开旧宅的木门，门缝里夹着一封信。信封湿了一角，没有署名，也没有邮戳。\n\n" +
            "信上只有一行字：不要相信任何为你点灯的人。\n\n" +
            "他抬起头，巷子尽头那盏早已熄灭多年的灯，忽然亮了。",
          storagePath: "manuscript/卷_1_第一卷_雾起/章_1_第一章_雨夜来信.md",
        },
        time,
      ),
      makeDocument(
        {
          id: "doc-2",
          binderItemId: "chapter-2",
          content: "",
          storagePath: "manuscript/卷_1_第一卷_雾起/章_2_第二章_灯下的人.md",
        },
        time,
      ),
      makeDocument(
        {
          id: "doc-note-1",
          binderItemId: "note-1",
          content: "伏笔：信纸上的水渍来自旧宅的井，第三章再揭开。\n沈闻说话从不反问，总是直接抛出结论。",
          storagePath: "notes/笔记_2_灵感抽屉.md",
        },
        time,
      ),
    ],
    snapshots: [],
    storyEntities: [
      entity({
        id: "entity-linzhao",
        type: "character",
        name: "林照",
        aliases: ["林先生"],
        description: "临水镇的抄书人，谨慎寡言，雨夜收到匿名信后卷入旧宅之谜。",
        fields: {
          role: "主角",
          motivation: "查清父亲失踪之前留下的那封信的真相。",
          secret: "他读得懂信上那种早已失传的暗记。",
          firstAppearance: "第一章 雨夜来信",
          notes: "说话简短，紧张时会反复摩挲袖口。",
        },
      }),
      entity({
        id: "entity-shenwen",
        type: "character",
        name: "沈闻",
        aliases: ["沈先生"],
        description: "林照父亲的旧友，常在灯下等人，知道的远比说出口的多。",
        fields: {
          role: "关键盟友",
          motivation: "完成对林照父亲许下的最后一个承诺。",
          secret: "当年熄灭巷口那盏灯的人就是他。",
          firstAppearance: "第二章 灯下的人",
          notes: "从不反问，习惯直接给出结论。",
        },
      }),
      entity({
        id: "entity-old-house",
        type: "location",
        name: "临水旧宅",
        aliases: ["旧宅"],
        description: "临水镇河边的老宅子，常年潮湿阴冷，藏着林家几代人的秘密。",
        fields: {
          role: "第一卷核心地点",
          firstAppearance: "第一章 雨夜来信",
          notes: "后院有一口井，雨夜会传出回声。",
        },
      }),
    ],
    globalOutline: "林照追查匿名来信的来源，在临水旧宅中揭开父亲失踪与点灯人的秘密。",
    worldRules:
      "1. 雨夜不可点亮没有被标记过的明火。\n" +
      "2. 点灯人只在黄昏与黎明之间现身。\n" +
      "3. 旧宅里的信一旦拆开，就再也无法封存。",
    mainPlotline:
      "林照收到匿名信后结识沈闻，一边追查父亲失踪的真相，一边在对沈闻的信任与怀疑之间反复摇摆，最终走进旧宅深处。",
    timelineThreads: defaultTimelineThreads(),
    dailyWordCounts: {},
  };
}

function deepFreeze<T>(value: T): T {
  if (value !== null && typeof value === "object") {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}

/**
 * The project of a first start and of every failed library read; its times
 * are those of page start. Frozen: the workspace edits copies, never it.
 */
export const demoProject: ProjectState = deepFreeze(buildDemoProject());

/** A new local project titled `title` (trimmed), or "新小说项目 n" when that is blank. */
export function createProjectTemplate(n: number, title?: string | null): ProjectState {
  const id = newId();
  const chapterId = newId();
  const volumeId = newId();
  const unitId = newId();
  const noteId = newId();
  const time = nowIso();
  const item = (fields: BinderItemFields) => makeBinderItem(id, time, fields);
  return {
    id,
    title: title?.trim() || `新小说项目 ${n}`,
    author: DEFAULT_AUTHOR,
    targetWordCount: 100000,
    updatedAt: time,
    selectedItemId: chapterId,
    binder: [
      item({ id: volumeId, parentId: null, type: "volume", title: "第一卷", synopsis: "", status: "todo", targetWordCount: 40000, sortOrder: 1 }),
      item({ id: unitId, parentId: volumeId, type: "scene", title: "第一单元", synopsis: "", status: "todo", targetWordCount: 15000, sortOrder: 1 }),
      item({ id: chapterId, parentId: unitId, type: "chapter", title: "第一章", synopsis: "", status: "draft", targetWordCount: 3000, sortOrder: 1 }),
      item(inspirationDrawer(noteId)),
    ],
    documents: [
      makeDocument({ id: newId(), binderItemId: chapterId, content: "" }, time),
      makeDocument({ id: newId(), binderItemId: noteId, content: "" }, time),
    ],
    snapshots: [],
    storyEntities: [],
    globalOutline: "",
    worldRules: "",
    mainPlotline: "",
    timelineThreads: defaultTimelineThreads(),
    dailyWordCounts: {},
  };
}
