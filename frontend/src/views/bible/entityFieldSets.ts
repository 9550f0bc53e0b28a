// The field set of each story-entity type: its section, and the fields in
// rows (one field, or two side by side). Every field is a text under its key
// in the entity's `fields`.
import type { EntityType } from "../../model/records";

export type FieldIcon =
  | "heart"
  | "flame"
  | "compass"
  | "activity"
  | "shieldAlert"
  | "eyeOff"
  | "question"
  | "users"
  | "book"
  | "tags"
  | "warning";

export interface FieldSpec {
  key: string;
  label: string;
  icon: FieldIcon | null;
  multiline: boolean;
  placeholder: string;
}

export interface FieldSection {
  title: string;
  rows: FieldSpec[][];
}

const line = (key: string, icon: FieldIcon, label: string, placeholder: string): FieldSpec => ({
  key,
  label,
  icon,
  multiline: false,
  placeholder,
});
const block = (key: string, icon: FieldIcon, label: string, placeholder: string): FieldSpec => ({
  key,
  label,
  icon,
  multiline: true,
  placeholder,
});

export const FIELD_SECTIONS: Readonly<Record<EntityType, FieldSection>> = {
  character: {
    title: "角色详细设定 (Character Profile)",
    rows: [
      [
        line("age", "heart", "年龄 / 寿命", "外显年龄、真实年龄、寿命特点等"),
        line("role", "flame", "角色定位 / 戏份", "主角、配角、导师、反派等"),
      ],
      [block("appearance", "compass", "外貌特征 (Appearance Details)", "发色、瞳色、穿着风格、特殊印记、体型特征...")],
      [block("goal", "activity", "目标 / 动机 (Motivation)", "核心执念，这个角色在故事中想要达成什么？")],
      [
        block("fear", "shieldAlert", "内心恐惧 (Fear)", "他最害怕什么？弱点、性格缺陷或深渊..."),
        block("secret", "eyeOff", "秘密 / 限制 (Secret)", "不可告人的过去、秘密力量的代价或身世..."),
      ],
      [line("catchphrase", "question", "口癖 / 言语特征 (Catchphrase)", "常用口头禅、动作特征、声线特点")],
      [block("relationships", "users", "人物关系网 (Relationships)", "与主角、反派或其他人的恩怨情仇...")],
    ],
  },
  location: {
    title: "地点与场景设定 (Location Profile)",
    rows: [
      [
        line("region", "compass", "所属区域 / 地带", "例如：北境森林、帝国下城区、荒芜平原"),
        line("firstAppearance", "book", "首次出场章节", "例如：第三章 密林深处"),
      ],
      [
        block(
          "atmosphere",
          "activity",
          "氛围 / 气质 (Atmosphere)",
          "这里的温度、光线、声音、给角色的心理压力或舒适感如何？",
        ),
      ],
      [
        block(
          "rules",
          "shieldAlert",
          "世界规则 / 物理与魔法限制 (Rules & Limitations)",
          "这里的重力、超凡力量限制、或者是社会的潜规则、禁忌是什么？",
        ),
      ],
    ],
  },
  term: {
    title: "专属术语设定 (Terminology Bible)",
    rows: [
      [
        line("correctSpelling", "tags", "正确标准拼写", "请在此输入术语在最终稿件中的标准拼写"),
        line("forbiddenSpellings", "warning", "禁用/错误拼写", "作者容易手抖敲错的写法（用作防呆提醒）"),
      ],
    ],
  },
  organization: {
    title: "组织设定 (Organization Profile)",
    rows: [
      [
        line("role", "flame", "故事作用 / 立场", "例如：保皇派、反抗军、神秘幕后推手"),
        line("firstAppearance", "book", "首次出场", "例如：第一卷 序幕"),
      ],
      [block("motivation", "activity", "宗旨 / 核心动机 (Motivation & Goal)", "组织的终极诉求、行动教条或终极目标...")],
      [
        block(
          "secret",
          "eyeOff",
          "核心机密 / 实力边界 (Secrets & Bounds)",
          "该势力隐藏的禁忌武力、财务危机或不可说的秘密...",
        ),
      ],
    ],
  },
};

/** Shown for every type after its section. */
export const NOTES_FIELD: FieldSpec = {
  key: "notes",
  label: "补充设定备注",
  icon: null,
  multiline: true,
  placeholder: "伏笔、备忘、随手记等...",
};

/** The section of a type; none for a type the page does not know. */
export function sectionOf(type: string): FieldSection | undefined {
  return Object.hasOwn(FIELD_SECTIONS, type) ? FIELD_SECTIONS[type as EntityType] : undefined;
}
